// Renders every screen of Kelumo to PNG files, each exercise after a right
// and after a wrong answer, with fixed questions so the pictures can be made
// again: kelumo-screenshots DIRECTORY [FORMAT]. A folder it cannot make ends
// it at once with status 1; a picture it cannot write (into a folder it may
// not write in, or in a format Qt cannot write) is named on standard error,
// and the tool ends with status 1 once it has tried every screen.
#include "app/Application.h"
#include "app/ScreenManager.h"
#include "screens/Form1.h"
#include "screens/Form2.h"
#include "screens/Form3.h"
#include "screens/Form4.h"
#include "screens/Form5.h"
#include "screens/Label.h"
#include "support/ScriptedRandom.h"

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <cstdio>

using namespace kelumo;

namespace {

QDir out;
QString format = QStringLiteral("png");
bool everyPictureWritten = true;

void save(QWidget *screen, const char *name)
{
    QTest::qWait(100);
    const QString path = out.filePath(QString::fromLatin1(name) + QLatin1Char('.') + format);
    if (!screen->grab().save(path)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        everyPictureWritten = false;
    }
}

// A click as the pupil's hand makes it, through the screen's window: the
// screen then knows the mouse is in use and shows no focus.
void click(QWidget *widget)
{
    QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, {},
                      widget->mapTo(widget->window(), widget->rect().center()));
}

void answer(QWidget *screen, const char *typed)
{
    auto *form = static_cast<Form2 *>(screen);
    form->text1()->setText(QString::fromLatin1(typed));
    QTest::keyClick(form->windowHandle(), Qt::Key_Return);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    setUpApplication(application);
    out = QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "could not make the folder %s\n", qPrintable(out.path()));
        return 1;
    }
    // PPM holds the pixels alone, so that two runs can be compared byte for byte.
    if (argc > 2)
        format = QString::fromLatin1(argv[2]);

    testing::ScriptedRandom random;
    ScreenManager screens(random);
    screens.start();
    save(screens.screen(ScreenId::Form1), "splash");
    screens.form<Form1>(ScreenId::Form1)->timer1Timer();
    Screen *menu = screens.screen(ScreenId::Form5);
    save(menu, "menu");

    // 2.3 × 0.45: right, then wrong.
    random.push(testing::numbersFor(1, 23, 45));
    click(menu->clickableLabel("Label2"));
    Screen *form2 = screens.screen(ScreenId::Form2);
    save(form2, "decimal-point");
    answer(form2, "1.035");
    save(form2, "decimal-point-right");
    random.push(testing::numbersFor(3, 7, 305));
    static_cast<ExerciseScreen *>(form2)->timer1Timer();
    answer(form2, "2.135");
    save(form2, "decimal-point-wrong");
    click(form2->clickableLabel("Label7"));

    random.push(testing::numbersFor(1, 23, 45));
    click(menu->clickableLabel("Label3"));
    auto *form4 = screens.form<Form4>(ScreenId::Form4);
    save(form4, "product-choice");
    click(form4->command(2));
    save(form4, "product-choice-right");
    random.push(testing::numbersFor(2, 45, 120));
    form4->timer1Timer();
    click(form4->command(1));
    save(form4, "product-choice-wrong");
    click(form4->clickableLabel("Label7"));

    random.push(testing::numbersFor(1, 23, 45));
    random.push({0.5});
    click(menu->clickableLabel("Label4"));
    auto *form3 = screens.form<Form3>(ScreenId::Form3);
    save(form3, "true-or-false");
    click(form3->clickableLabel("Label8"));
    save(form3, "true-or-false-right");
    random.push(testing::numbersFor(5, 12, 34));
    random.push({0.1});
    form3->timer1Timer();
    click(form3->clickableLabel("Label8"));
    save(form3, "true-or-false-wrong");
    return everyPictureWritten ? 0 : 1;
}
