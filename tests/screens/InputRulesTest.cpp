#include "screens/InputRules.h"
#include "screens/PressBursts.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QStyleHints>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

// The rules a screen's window applies to keys and presses, fed the events
// a window system hands Qt, without a window.

namespace kelumo {
namespace {

constexpr quint32 kEnterScanCode = 36;

// A key event as the window system hands it to Qt.
struct Key
{
    QEvent::Type type;
    quint64 timestamp;
    bool repeat = false;
    Qt::Key code = Qt::Key_Return;

    std::unique_ptr<QKeyEvent> event() const
    {
        const QString text = code == Qt::Key_Return ? QStringLiteral("\r")
                             : code == Qt::Key_Escape ? QStringLiteral("\x1b")
                                                      : QStringLiteral("5");
        auto made = std::make_unique<QKeyEvent>(type, code, Qt::NoModifier, kEnterScanCode, 0, 0, text, repeat);
        made->setTimestamp(timestamp);
        return made;
    }
};

// A window system that tells no repeat from a press: only Qt's marks count.
bool noUnmarkedRepeats(Platform::KeyStroke, Platform::KeyStroke)
{
    return false;
}

// A window system whose repeats are a release and a press at one moment.
bool releaseAndPressAtOneMoment(Platform::KeyStroke release, Platform::KeyStroke press)
{
    return release.scanCode == press.scanCode && release.timestamp == press.timestamp;
}

// A screen's window: each key event it takes goes through the rules, as
// the screen's filter sends it there, and a press the rules let go on
// reaches the screen (its focused control leaves it). It notes the
// characters the screen handles and the presses that went on.
class Window : public QObject
{
public:
    explicit Window(InputRules &rules, bool visible = true) : m_rules(rules), m_visible(visible) {}

    struct GoneOn
    {
        quint64 timestamp;
        QString text;
        bool repeats;
        bool operator==(const GoneOn &) const = default;
        friend void PrintTo(const GoneOn &press, std::ostream *out)
        {
            *out << press.timestamp << (press.repeats ? " repeat" : " press");
        }
    };
    std::vector<int> characters;
    std::vector<GoneOn> goneOn;

    void take(const std::vector<Key> &keys)
    {
        for (const Key &key : keys)
            QCoreApplication::sendEvent(this, key.event().get());
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return QObject::event(event);
        const InputRules::AtWindow verdict = m_rules.atWindow(*this, *event, m_visible);
        if (verdict.character)
            characters.push_back(verdict.character);
        if (event->type() == QEvent::KeyPress && !verdict.swallowed) {
            const auto &press = static_cast<const QKeyEvent &>(*event);
            const InputRules::AtScreen key = m_rules.atScreen(press);
            if (key.character)
                characters.push_back(key.character);
            goneOn.push_back({press.timestamp(), press.text(), key.repeats});
        }
        return true;
    }

private:
    InputRules &m_rules;
    bool m_visible;
};

std::vector<int> handled(InputRules &rules, const std::vector<Key> &keys)
{
    Window window(rules);
    window.take(keys);
    return window.characters;
}

TEST(InputRules, KeyPreviewHandlesTheKeyAtTheWindowOnce)
{
    const QObject screen;
    for (bool preview : {false, true}) {
        SCOPED_TRACE(preview ? "key preview on" : "key preview off");
        InputRules rules(screen, &noUnmarkedRepeats);
        rules.setKeyPreview(preview);
        QObject window;
        const auto press = Key{QEvent::KeyPress, 100}.event();
        const InputRules::AtWindow verdict = rules.atWindow(window, *press, true);
        EXPECT_EQ(verdict.character, preview ? 13 : 0);
        EXPECT_FALSE(verdict.swallowed) << "the focused control gets the key as well";
        EXPECT_EQ(rules.atScreen(*press).character, preview ? 0 : 13);
        EXPECT_FALSE(rules.atScreen(*press).repeats);
        EXPECT_EQ(handled(rules, {{QEvent::KeyPress, 200, false, Qt::Key_5}}), std::vector<int>{'5'});
        EXPECT_EQ(handled(rules, {{QEvent::KeyPress, 300, false, Qt::Key_Escape}}), std::vector<int>{27});
    }
}

TEST(InputRules, HiddenScreenTakesNoKey)
{
    const QObject screen;
    InputRules rules(screen, &noUnmarkedRepeats);
    rules.setKeyPreview(true);
    QObject window;
    const InputRules::AtWindow verdict = rules.atWindow(window, *Key{QEvent::KeyPress, 100}.event(), false);
    EXPECT_TRUE(verdict.swallowed);
    EXPECT_EQ(verdict.character, 0);
    EXPECT_FALSE(rules.atWindow(window, *Key{QEvent::KeyPress, 200}.event(), true).swallowed)
        << "shown again, it takes keys";
}

// A held key: its first press counts, its repeats do not, however they come;
// the next press after it is let go counts again. Every press goes on to the
// controls once, in its order, the repeats marked as such, so that a control
// that acts on a key of its own (a button's Space) acts once too.
TEST(InputRules, HeldKeyMakesOneCharacter)
{
    const QObject screen;
    const auto heldKey = [](bool marked, bool withReleases) {
        std::vector<Key> keys{{QEvent::KeyPress, 1000}};
        for (quint64 t = 1660; t < 3000; t += 40) {
            if (withReleases)
                keys.push_back({QEvent::KeyRelease, t, marked});
            keys.push_back({QEvent::KeyPress, t, marked});
        }
        keys.push_back({QEvent::KeyRelease, 3020});
        keys.push_back({QEvent::KeyPress, 3500});
        return keys;
    };
    std::vector<Window::GoneOn> goneOn{{1000, QStringLiteral("\r"), false}};
    for (quint64 t = 1660; t < 3000; t += 40)
        goneOn.push_back({t, QStringLiteral("\r"), true});
    goneOn.push_back({3500, QStringLiteral("\r"), false});
    const struct
    {
        const char *what;
        InputRules::RepeatRule rule;
        bool marked;
        bool withReleases;
    } cases[] = {
        {"presses alone, marked as repeats (Windows)", &noUnmarkedRepeats, true, false},
        {"a release and a press at one moment, marked (X11)", &releaseAndPressAtOneMoment, true, true},
        {"a release and a press at one moment, unmarked (X11, busy)", &releaseAndPressAtOneMoment, false, true},
    };
    for (const auto &c : cases) {
        for (bool preview : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.what << (preview ? ", key preview on" : ", key preview off"));
            InputRules rules(screen, c.rule);
            rules.setKeyPreview(preview);
            Window window(rules);
            window.take(heldKey(c.marked, c.withReleases));
            EXPECT_EQ(window.characters, (std::vector<int>{13, 13}));
            EXPECT_EQ(window.goneOn, goneOn);
        }
    }
}

// The platform's rule is asked about each press Qt did not mark, with the
// release before it.
TEST(InputRules, AsksThePlatformWithTheLastRelease)
{
    static std::vector<std::pair<Platform::KeyStroke, Platform::KeyStroke>> asked;
    asked.clear();
    const QObject screen;
    InputRules rules(screen, [](Platform::KeyStroke release, Platform::KeyStroke press) {
        asked.emplace_back(release, press);
        return false;
    });
    handled(rules, {{QEvent::KeyPress, 10}, {QEvent::KeyRelease, 50}, {QEvent::KeyPress, 90},
                    {QEvent::KeyPress, 130, true}});
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].first.scanCode, 0u) << "no key released yet";
    EXPECT_EQ(asked[1].first.timestamp, 50u);
    EXPECT_EQ(asked[1].first.scanCode, kEnterScanCode);
    EXPECT_EQ(asked[1].second.timestamp, 90u);
}

// Whether the window stops a mouse event at a time of the window system's clock.
bool stops(InputRules &rules, QEvent::Type type, quint64 timestamp, Qt::MouseButtons held = Qt::LeftButton)
{
    const QPointF at(200, 300);
    QMouseEvent event(type, at, at, at, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
    event.setTimestamp(timestamp);
    QObject window;
    return rules.atWindow(window, event, true).swallowed;
}

// A burst that began on one screen does nothing on another: its presses,
// double clicks, moves and releases stop at the window, until its last
// button is up; a press after the double-click interval acts.
TEST(InputRules, BurstFromAnotherScreenStopsAtTheWindow)
{
    const auto interval = static_cast<quint64>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    const QObject first, second;
    PressBursts bursts;
    InputRules began(first), moved(second);
    began.setPressBursts(&bursts);
    moved.setPressBursts(&bursts);

    EXPECT_FALSE(stops(began, QEvent::MouseButtonPress, 1000));
    EXPECT_FALSE(stops(began, QEvent::MouseButtonRelease, 1020, Qt::NoButton));
    EXPECT_TRUE(stops(moved, QEvent::MouseButtonPress, 1100));
    EXPECT_TRUE(stops(moved, QEvent::MouseButtonDblClick, 1100));
    EXPECT_TRUE(stops(moved, QEvent::MouseMove, 1110));
    EXPECT_TRUE(stops(moved, QEvent::MouseButtonRelease, 1120, Qt::RightButton))
        << "a button is still down: the click goes on";
    EXPECT_TRUE(stops(moved, QEvent::MouseButtonRelease, 1130, Qt::NoButton));
    EXPECT_FALSE(stops(moved, QEvent::MouseMove, 1140, Qt::NoButton)) << "the click is over";

    const quint64 later = 1100 + interval;
    EXPECT_FALSE(stops(moved, QEvent::MouseButtonPress, later));
    EXPECT_FALSE(stops(moved, QEvent::MouseButtonRelease, later + 20, Qt::NoButton));

    InputRules alone(first);
    EXPECT_FALSE(stops(alone, QEvent::MouseButtonPress, later + 30))
        << "without bursts every press acts";
}

} // namespace
} // namespace kelumo
