#include "screens/ScreenTesting.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

// X11 repeats a held key as a release and a press at the same moment. Qt's
// X11 platform marks them as repeats only when it finds the press queued
// behind the release, which a busy machine may miss: the program tells them
// by their timestamp.

namespace kelumo {
namespace {

TEST(X11KeyRepeats, ReleaseAndPressAtOneMomentAreARepeat)
{
    const struct
    {
        const char *what;
        Platform::KeyStroke release, press;
        bool repeat;
    } cases[] = {
        {"the same key at the same moment", {36, 5000}, {36, 5000}, true},
        {"the same key a moment later", {36, 5000}, {36, 5001}, false},
        {"another key at the same moment", {36, 5000}, {37, 5000}, false},
        {"no key released before", {0, 0}, {0, 0}, false},
        {"the same key replayed without a time, as a screen reader's bridge does", {36, 0}, {36, 0}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Platform::repeatsHeldKey(c.release, c.press), c.repeat);
    }
}

// Enter held on the answer box, its repeats coming as X11 sends them and
// now and then not marked by Qt, is one answer.
TEST(X11KeyRepeats, UnmarkedRepeatsOfAHeldEnterAreOneAnswer)
{
    testing::ScriptedRandom random{testing::numbersFor(1, 23, 45)};
    Form2 form(random);
    form.load();
    form.present();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.timer1().setInterval(24 * 3600 * 1000);
    form.text1()->setText(QStringLiteral("1.035"));
    const auto send = [&](QEvent::Type type, quint64 timestamp, bool repeat) {
        QKeyEvent event(type, Qt::Key_Return, Qt::NoModifier, 36, 0xff0d, 0, QStringLiteral("\r"), repeat);
        event.setTimestamp(timestamp);
        QCoreApplication::sendEvent(form.windowHandle(), &event);
    };
    quint64 now = 1'000'000;
    send(QEvent::KeyPress, now, false);
    for (int i = 0; i < 30; ++i) {
        now += i == 0 ? 660 : 40;
        send(QEvent::KeyRelease, now, i % 3 != 0);
        send(QEvent::KeyPress, now, i % 3 != 0);
    }
    send(QEvent::KeyRelease, now + 20, false);
    EXPECT_EQ(form.scoreBoard().rightAnswers(), 1u);
    EXPECT_EQ(form.scoreBoard().wrongAnswers(), 0u);
}

} // namespace
} // namespace kelumo
