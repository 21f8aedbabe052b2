// The floor with the splash's texts: the smallest Qt Widgets program that
// draws what Kelumo's splash screen draws, its window, panel and every one
// of its lines in their fonts, colours and places, with none of the
// program's screens, timers or styles. The browser's start-up figures are
// measured beside it, where laying out the texts is a large part of the
// first frame.

#include "screens/DesignFont.h"
#include "screens/Form1.h"
#include "screens/platform/Platform.h"

#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    kelumo::installDesignFonts();

    const kelumo::WindowDesign &design = kelumo::Form1::windowDesign();
    QWidget window(nullptr, kelumo::Platform::windowFlags());
    window.setWindowTitle(QStringLiteral("Kelumo floor"));
    window.setFixedSize(kelumo::twipsToPixels(design.width), kelumo::twipsToPixels(design.height));
    QPalette colours = window.palette();
    colours.setColor(QPalette::Window, QColor::fromRgb(design.background));
    window.setPalette(colours);
    window.setAutoFillBackground(true);

    for (const kelumo::Control &control : kelumo::Form1::controls()) {
        const QRect place = kelumo::twipsToPixels(control.left, control.top, control.width, control.height);
        if (control.kind == kelumo::Kind::Panel) {
            auto *panel = new QWidget(&window);
            QPalette fill = panel->palette();
            fill.setColor(QPalette::Window, QColor::fromRgb(control.colour));
            panel->setPalette(fill);
            panel->setAutoFillBackground(true);
            panel->setGeometry(place);
            panel->lower();
            continue;
        }
        auto *line = new QLabel(QString::fromUtf8(control.caption), &window);
        line->setFont(kelumo::designFont(control.points));
        QPalette text = line->palette();
        text.setColor(QPalette::WindowText, QColor::fromRgb(control.colour));
        line->setPalette(text);
        line->setLayoutDirection(control.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        line->adjustSize();
        line->move(place.center().x() - line->width() / 2, place.top());
    }

    QRect frame(QPoint(), window.size());
    frame.moveCenter(window.screen()->availableGeometry().center());
    window.move(frame.topLeft());
    window.show();
    return application.exec();
}
