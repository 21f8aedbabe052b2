#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/Qt>

#include <chrono>
#include <functional>

class QWidget;

namespace kelumo {

// Everything that differs between the systems Kelumo runs on. One source
// file of this folder implements it for each, chosen when the build is
// configured (KELUMO_PLATFORM); the screens and the application use nothing
// else of the window system.
class Platform
{
public:
    Platform() = delete;

    // Start-up, before the application object exists: picks the window
    // system Qt is to open where the environment leaves a choice.
    static void chooseWindowSystem();

    // Start-up, once the application object has opened the window system
    // and before any screen is made: the platform may begin asking it for
    // what the screens will need.
    static void windowSystemOpened();

    // The scale a user's environment asks every screen to be drawn at
    // (QT_SCALE_FACTOR), where the platform draws it through the screens'
    // own scale instead of Qt's; 1 where it leaves the scale to Qt. Taken
    // from the environment by chooseWindowSystem().
    static double environmentScale();

    // The one line that says what the program needs and what it tried, when
    // Qt opened no window system.
    static QString noWindowSystemLine();

    // Window flags of every screen: no border, no title bar, no system menu,
    // no taskbar entry where the flags can say so.
    static Qt::WindowFlags windowFlags();

    // Keeps the window out of the taskbar and the pager: called before each
    // show; the platform makes the request again once the window is shown
    // if its window system wants that.
    static void keepOutOfTaskbar(QWidget &window);

    // Calls `lost` once the window's native window is destroyed by another
    // program (a window manager, a tool); Qt's own destruction of it, or its
    // making a new one, is no loss.
    static void watchForLoss(QWidget &window, std::function<void()> lost);

    // A key pressed or released, as the window system reported it: which
    // key, and when on its clock.
    struct KeyStroke
    {
        quint32 scanCode = 0;
        quint64 timestamp = 0;
    };

    // Whether a press right after a release is the window system's repeat
    // of a key held down, sent as a release and a press that Qt does not
    // always mark as a repeat. Repeats that Qt marks are not asked about.
    static bool repeatsHeldKey(KeyStroke release, KeyStroke press);

    // The families that stand in for the design's family on this system,
    // in order, given those of free desktops. May load fonts built into the
    // program (BuiltInFonts.h).
    static QStringList fontSubstitutes(const QString &family, const QStringList &freeSubstitutes);

    // Calls `shown` once the pupil can see the first screen, with how long
    // they have seen it already: at once and 0 where showing a window puts
    // it on the screen; in the browser, whose page shows a picture of that
    // screen while the program arrives, at once with the time since the
    // picture came, or, without one, once the first frame is on the screen.
    static void whenFirstOnScreen(QWidget &window, std::function<void(std::chrono::milliseconds seen)> shown);

    // The first screen's time was up and the next screen has been shown
    // (its first frame follows): in the browser the page marks when, beside
    // its marks of the splash.
    static void firstScreenOver(QWidget &window);

    // Says a line to the pupil's screen reader on behalf of the screen,
    // once and politely, where the platform has a way of its own: whether
    // it did. Where it did not, the screen says the line otherwise.
    static bool announce(QWidget &screen, const QString &text);

    // The last screen has closed: a desktop program quits.
    static void runEnded();
};

} // namespace kelumo
