#pragma once

#include "screens/Screen.h"

#include <QtCore/QTimer>

namespace kelumo {

// The splash screen: shown at start-up; after 3000 ms it hands over to the menu.
class Form1 : public Screen
{
    Q_OBJECT

public:
    static constexpr int kSplashMilliseconds = 3000;

    explicit Form1(double scale = kFitToDesktop);

    // The design this screen is built from.
    static const WindowDesign &windowDesign();
    static std::span<const Control> controls();

    QTimer &timer1() { return m_timer1; }

    // The Timer event of Timer1.
    void timer1Timer();

signals:
    void menuDue();

protected:
    void keyPress(int) override {}
    bool closable() const override { return false; }

private:
    QTimer m_timer1{this};
};

} // namespace kelumo
