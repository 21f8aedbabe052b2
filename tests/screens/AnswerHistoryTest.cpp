#include "ScreenTesting.h"

#include <QtGui/QClipboard>
#include <QtWidgets/QLineEdit>

namespace kelumo::testing {
namespace {

// The pause empties the answer box and its undo history with it: no undo or
// redo brings an earlier answer back, typed or pasted.
TEST(AnswerHistory, UndoAfterThePauseBringsNothingBack)
{
    ScriptedRandom random;
    for (int i = 0; i < 4; ++i)
        random.push(numbersFor(1, 23, 45));
    Form2 form(random);
    form.load();
    form.present();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QLineEdit *box = form.text1();

    type(&form, "1.035");
    press(&form, Qt::Key_Return);
    form.timer1Timer();
    QGuiApplication::clipboard()->setText(QStringLiteral("10.35"));
    QTest::keyClick(form.windowHandle(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(box->text(), QStringLiteral("10.35"));
    press(&form, Qt::Key_Return);
    form.timer1Timer();
    ASSERT_TRUE(box->text().isEmpty());

    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(form.windowHandle(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(box->text().isEmpty()) << "undo " << i + 1 << " gave " << box->text().toStdString();
    }
    QTest::keyClick(form.windowHandle(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(box->text().isEmpty());
    EXPECT_FALSE(box->isUndoAvailable());
    EXPECT_FALSE(box->isRedoAvailable());

    // What is typed after the pause can still be undone.
    type(&form, "7");
    QTest::keyClick(form.windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(box->text().isEmpty());
}

} // namespace
} // namespace kelumo::testing
