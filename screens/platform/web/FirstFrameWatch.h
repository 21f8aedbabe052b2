#pragma once

#include <QtCore/QObject>

#include <emscripten/html5.h>

#include <functional>
#include <vector>

namespace kelumo {

// The program's first frame, of whichever screen, once it is on the screen:
// the page's picture of the splash, which lies over the canvas until then,
// gives way (FirstFrameWatch.js tells the page); without a picture, the
// splash's time starts. Qt draws a window's first frame at the browser's
// next animation frame after the window first paints; the frame after that
// one has reached the screen.
class FirstFrameWatch final : public QObject
{
public:
    explicit FirstFrameWatch(QObject *application);
    ~FirstFrameWatch() override;

    // Calls `shown` once the first frame is on the screen: at once if it is
    // already, or if no watch runs.
    static void whenOnScreen(std::function<void()> shown);

    // How long ago the page's picture of the splash came to the screen, in
    // milliseconds; below 0 when the page showed none.
    static double splashSeenFor();

    // Tells the page that the splash's time is up and the next screen is
    // shown.
    static void splashOver();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static EM_BOOL drawn(double, void *);
    static EM_BOOL onScreen(double, void *);

    static inline FirstFrameWatch *s_watch = nullptr;
    std::vector<std::function<void()>> m_waiting;
    bool m_onScreen = false;
};

} // namespace kelumo
