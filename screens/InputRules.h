#pragma once

#include "screens/platform/Platform.h"

#include <QtCore/QtGlobal>

class QEvent;
class QKeyEvent;
class QObject;

namespace kelumo {

class PressBursts;

// What a screen's window does with the pupil's keys and presses before Qt
// hands them on to the screen and its controls:
// - a hidden screen takes no key: a window system that hands the keyboard
//   over late may still send keys to the screen just left;
// - the repeats of a held key make no character, whether Qt marks them as
//   repeats or the window system sent them in a way Qt may not mark
//   (Platform::repeatsHeldKey): a held Enter is one answer. A repeat Qt
//   did not mark goes on marked, so that every control takes it as the
//   repeat it is: a held Space is one click of a button too;
// - with key preview on, the screen sees the character of every key at its
//   window, before the focused control, which then gets the key as well;
//   without, the screen sees those that reach it;
// - a press of a burst that began on another screen, and the rest of its
//   click, do nothing on this one (PressBursts).
class InputRules
{
public:
    using RepeatRule = bool (*)(Platform::KeyStroke release, Platform::KeyStroke press);

    // `screen` stands for the screen in the bursts it shares with the others.
    explicit InputRules(const QObject &screen, RepeatRule repeats = &Platform::repeatsHeldKey)
        : m_screen(screen)
        , m_repeats(repeats)
    {
    }

    bool keyPreview() const { return m_keyPreview; }
    void setKeyPreview(bool on) { m_keyPreview = on; }

    // The bursts of presses shared with the other screens; without, every
    // press acts.
    void setPressBursts(PressBursts *bursts) { m_bursts = bursts; }

    // An event at the screen's window: whether it goes no further, and the
    // character the screen is to handle now (0 for none). A repeat that Qt
    // did not mark goes no further: it is sent to the window again, marked.
    struct AtWindow
    {
        bool swallowed = false;
        int character = 0;
    };
    AtWindow atWindow(QObject &window, const QEvent &event, bool screenVisible);

    // A key press that reached the screen itself: the character the screen
    // is to handle now (0 for none, or when the window handled it already),
    // and whether the press is a held key's repeat.
    struct AtScreen
    {
        int character = 0;
        bool repeats = false;
    };
    AtScreen atScreen(const QKeyEvent &press) const;

    // The character code a key press carries (27 Esc, 13 Enter), or 0 for a
    // key that makes no character and for the repeats Qt marks as such.
    static int characterOf(const QKeyEvent &press);

private:
    const QObject &m_screen;
    RepeatRule m_repeats;
    bool m_keyPreview = false;
    PressBursts *m_bursts = nullptr;
    Platform::KeyStroke m_lastRelease{};
    bool m_ignoringPress = false;
};

} // namespace kelumo
