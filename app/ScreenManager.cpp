/*
 * Each screen lives in a slot picked by its ScreenId, and an empty slot means the screen is
 * closed. Opening fills an empty slot through create(), which ties the new screen's signals to
 * moves and closes, then presents the screen. Navigating opens the target and hides the source,
 * whose object stays in its slot for the next visit. Closing empties a slot, and once no screen is
 * visible finish() clears the rest and emits finished().
 */
#include "app/ScreenManager.h"

#include "screens/Form1.h"
#include "screens/Form2.h"
#include "screens/Form3.h"
#include "screens/Form4.h"
#include "screens/Form5.h"

#include <QtCore/QTimer>

namespace kelumo {

namespace {

// The enumerators count from 0, so Form1 gives slot 0 and Form5 slot 4, the last of the array.
std::size_t indexOf(ScreenId id)
{
    return static_cast<std::size_t>(id);
}

void stopAndDelete(Screen &screen)
{
    // Deletion waits for the event loop, so a timer left running could still fire on a screen
    // already closed.
    for (QTimer *timer : screen.findChildren<QTimer *>())
        timer->stop();
    screen.hide();
    screen.deleteLater();
}

} // namespace

ScreenManager::ScreenManager(RandomSource &random, double scale)
    : m_random(random)
    , m_scale(scale)
{
}

// The screens go in the body, while m_bursts, to which they were given a pointer, still exists.
ScreenManager::~ScreenManager()
{
    for (auto &screen : m_screens)
        delete screen.data();
}

void ScreenManager::start()
{
    open(ScreenId::Form1);
}

Screen *ScreenManager::screen(ScreenId id) const
{
    return m_screens[indexOf(id)].data();
}

Screen *ScreenManager::create(ScreenId id)
{
    Screen *screen = nullptr;
    ExerciseScreen *exercise = nullptr;
    switch (id) {
    case ScreenId::Form1: {
        auto *splash = new Form1(m_scale);
        // The splash is never shown again: its window goes back at once.
        connect(splash, &Form1::menuDue, this, [this, splash] {
            open(ScreenId::Form5, ScreenId::Form1);
            splash->hideForGood();
        });
        screen = splash;
        break;
    }
    case ScreenId::Form5: {
        auto *menu = new Form5(m_scale);
        connect(menu, &Form5::decimalPointChosen, this, [this] { navigate(ScreenId::Form5, ScreenId::Form2); });
        connect(menu, &Form5::productChoiceChosen, this, [this] { navigate(ScreenId::Form5, ScreenId::Form4); });
        connect(menu, &Form5::trueOrFalseChosen, this, [this] { navigate(ScreenId::Form5, ScreenId::Form3); });
        screen = menu;
        break;
    }
    case ScreenId::Form2: screen = exercise = new Form2(m_random, m_scale); break;
    case ScreenId::Form3: screen = exercise = new Form3(m_random, m_scale); break;
    case ScreenId::Form4: screen = exercise = new Form4(m_random, m_scale); break;
    }
    // Still null for the splash and the menu, which have no way home to connect.
    if (exercise)
        connect(exercise, &ExerciseScreen::homeRequested, this, [this, id] { navigate(id, ScreenId::Form5); });
    screen->setPressBursts(&m_bursts);
    connect(screen, &Screen::closeRequested, this, [this, id] { close(id); });
    // A screen whose window was destroyed from outside can never be shown
    // again: the run ends as after a close.
    connect(screen, &Screen::windowLost, this, &ScreenManager::finish);
    return screen;
}

void ScreenManager::open(ScreenId id)
{
    open(id, id);
}

void ScreenManager::open(ScreenId id, ScreenId from)
{
    auto &slot = m_screens[indexOf(id)];
    if (!slot) {
        slot = create(id);
        // Runs once per object: a hidden screen that is opened again goes straight to present().
        slot->load();
    } else if (slot->isVisible()) {
        return;
    }
    // Read after the slot is filled, so when both ids are equal a new screen is handed itself.
    slot->present(screen(from));
}

void ScreenManager::hide(ScreenId id)
{
    if (Screen *screen = m_screens[indexOf(id)])
        screen->hide();
}

void ScreenManager::close(ScreenId id)
{
    auto &slot = m_screens[indexOf(id)];
    if (!slot)
        return;
    // The close may come from inside one of the screen's own handlers, so
    // the window goes away now and the object once that handler is done.
    Screen *screen = slot;
    // Emptied first, so the loop below skips this screen and a later open() builds a new one.
    slot = nullptr;
    stopAndDelete(*screen);
    for (const auto &other : m_screens) {
        if (other && other->isVisible())
            return;
    }
    finish();
}

void ScreenManager::finish()
{
    for (auto &screen : m_screens) {
        if (screen) {
            stopAndDelete(*screen);
            screen = nullptr;
        }
    }
    emit finished();
}

void ScreenManager::navigate(ScreenId from, ScreenId to)
{
    // Opening comes first, so present() gets the old screen before it is hidden.
    open(to, from);
    hide(from);
}

} // namespace kelumo
