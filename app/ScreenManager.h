#pragma once

#include "screens/PressBursts.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <array>

namespace kelumo {

class RandomSource;
class Screen;

enum class ScreenId { Form1, Form2, Form3, Form4, Form5 };
// As many screens as ScreenId names: one past its last.
inline constexpr std::size_t kScreenCount = static_cast<std::size_t>(ScreenId::Form5) + 1;

// Owns the five screens, one instance each, created on first opening, and
// carries out every move between them. When a close leaves no screen
// visible, the run is over.
class ScreenManager : public QObject
{
    Q_OBJECT

public:
    // Scale 0 fits each screen onto the desktop when it first opens.
    explicit ScreenManager(RandomSource &random, double scale = 0);
    ~ScreenManager() override;

    void start();

    // Opens a screen; coming from another, it takes over how the pupil
    // was using that one (Screen::present).
    void open(ScreenId id, ScreenId from);
    void open(ScreenId id);
    void hide(ScreenId id);
    void close(ScreenId id);

    // The screen, or null while it is closed.
    Screen *screen(ScreenId id) const;
    template<typename Form>
    Form *form(ScreenId id) const { return static_cast<Form *>(screen(id)); }

signals:
    void finished();

private:
    Screen *create(ScreenId id);
    void navigate(ScreenId from, ScreenId to);
    void finish();

    RandomSource &m_random;
    double m_scale;
    std::array<QPointer<Screen>, kScreenCount> m_screens;
    // Kept here, as a burst goes on across the screens it opens and closes.
    PressBursts m_bursts;
};

} // namespace kelumo
