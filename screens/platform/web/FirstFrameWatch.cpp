/*
 * Waits for a top-level widget's first paint through an event filter on the whole application,
 * then passes two browser animation frames before it tells the page and runs the waiting
 * callbacks. The browser's callbacks and the static calls reach the instance through s_watch,
 * which is null while no watch runs.
 */
#include "screens/platform/web/FirstFrameWatch.h"

#include <QtCore/QEvent>
#include <QtWidgets/QWidget>

#include <utility>

// FirstFrameWatch.js
extern "C" {
double kelumo_splash_seen_for();
void kelumo_splash_over();
void kelumo_first_frame_on_screen();
}

namespace kelumo {

FirstFrameWatch::FirstFrameWatch(QObject *application)
    : QObject(application)
{
    s_watch = this;
    application->installEventFilter(this);
}

FirstFrameWatch::~FirstFrameWatch()
{
    s_watch = nullptr;
}

void FirstFrameWatch::whenOnScreen(std::function<void()> shown)
{
    if (!s_watch || s_watch->m_onScreen)
        shown();
    else
        s_watch->m_waiting.push_back(std::move(shown));
}

double FirstFrameWatch::splashSeenFor()
{
    return kelumo_splash_seen_for();
}

void FirstFrameWatch::splashOver()
{
    kelumo_splash_over();
}

bool FirstFrameWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow()) {
        // Later paints must not start a second count.
        parent()->removeEventFilter(this);
        emscripten_request_animation_frame(&FirstFrameWatch::drawn, nullptr);
    }
    return false;
}

EM_BOOL FirstFrameWatch::drawn(double, void *)
{
    emscripten_request_animation_frame(&FirstFrameWatch::onScreen, nullptr);
    return EM_FALSE;
}

EM_BOOL FirstFrameWatch::onScreen(double, void *)
{
    if (!s_watch)
        return EM_FALSE;
    s_watch->m_onScreen = true;
    kelumo_first_frame_on_screen();
    // The list is taken out first: a callback may call whenOnScreen, which runs its function at
    // once, as m_onScreen is set.
    for (auto &shown : std::exchange(s_watch->m_waiting, {}))
        shown();
    return EM_FALSE;
}

} // namespace kelumo
