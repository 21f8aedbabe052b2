#include "screens/ScreenTesting.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

#include <memory>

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

// A key held on a control that answers, its repeats coming as X11 sends
// them and now and then not marked by Qt, is one answer: Enter on the
// answer box, Enter and Space on a product button.
TEST(X11KeyRepeats, UnmarkedRepeatsOfAHeldKeyAreOneAnswer)
{
    const struct
    {
        const char *what;
        ScreenId on;
        Qt::Key key;
        quint32 scanCode, keysym;
        const char *text;
    } cases[] = {
        {"Enter on the answer box", ScreenId::Form2, Qt::Key_Return, 36, 0xff0d, "\r"},
        {"Enter on a product button", ScreenId::Form4, Qt::Key_Return, 36, 0xff0d, "\r"},
        {"Space on a product button", ScreenId::Form4, Qt::Key_Space, 65, 0x20, " "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        testing::ScriptedRandom random{testing::numbersFor(1, 23, 45)};
        std::unique_ptr<ExerciseScreen> form;
        if (c.on == ScreenId::Form2) {
            auto typed = std::make_unique<Form2>(random);
            typed->text1()->setText(QStringLiteral("1.035"));
            form = std::move(typed);
        } else {
            form = std::make_unique<Form4>(random);
        }
        form->load();
        form->present();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->timer1().setInterval(24 * 3600 * 1000);
        const auto send = [&](QEvent::Type type, quint64 timestamp, bool repeat) {
            QKeyEvent event(type, c.key, Qt::NoModifier, c.scanCode, c.keysym, 0, QString::fromLatin1(c.text), repeat);
            event.setTimestamp(timestamp);
            QCoreApplication::sendEvent(form->windowHandle(), &event);
        };
        quint64 now = 1'000'000;
        send(QEvent::KeyPress, now, false);
        for (int i = 0; i < 30; ++i) {
            now += i == 0 ? 660 : 40;
            send(QEvent::KeyRelease, now, i % 3 != 0);
            send(QEvent::KeyPress, now, i % 3 != 0);
        }
        send(QEvent::KeyRelease, now + 20, false);
        EXPECT_EQ(form->scoreBoard().rightAnswers() + form->scoreBoard().wrongAnswers(), 1u);
    }
}

} // namespace
} // namespace kelumo
