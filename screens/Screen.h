#pragma once

#include "screens/Design.h"
#include "screens/InputRules.h"

#include <QtCore/QPointer>
#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

#include <span>
#include <vector>

class QLineEdit;
class QPushButton;
class QScreen;

namespace kelumo {

class Label;
class ClickableLabel;
class FocusRing;
class Shape;

// One of the program's fixed-size, borderless windows, built from its
// design table. The screen paints its panels beneath its other controls. With key preview on, the screen sees the character of
// every key before the focused control does, and the key then goes on to it.
class Screen : public QWidget
{
    Q_OBJECT

public:
    // A scale of 0 fits the design onto the desktop: full size where it fits,
    // otherwise as large as the desktop's available area allows.
    static constexpr double kFitToDesktop = 0;

    Screen(const WindowDesign &design, std::span<const Control> controls, double scale = kFitToDesktop);
    ~Screen() override;

    // The scale that fits the design onto the available area of a desktop,
    // the primary one unless given: at most the one the user's environment
    // asks for where the platform draws it (Platform::environmentScale).
    static double fittingScale(const WindowDesign &design, const QScreen *desktop = nullptr);

    double designScale() const { return m_scale; }
    bool keyPreview() const { return m_input.keyPreview(); }
    void setKeyPreview(bool on) { m_input.setKeyPreview(on); }

    // The bursts of presses the screen shares with the others: a burst that
    // began on another screen does nothing on this one. Without, every
    // press acts.
    void setPressBursts(PressBursts *bursts) { m_input.setPressBursts(bursts); }

    // Runs before the screen is first shown; only exercises have one.
    virtual void load() {}

    // Shows the window and makes it the active window. Coming from another
    // screen, it shows its focus at once if the pupil was using the
    // keyboard there, and does not if the mouse or a touch was last.
    void present(const Screen *from = nullptr);

    // Hides a screen that will not be shown again: it stays open, and its
    // native window and drawing surface go back to the window system.
    void hideForGood();

    Label *label(const char *name) const;
    ClickableLabel *clickableLabel(const char *name) const;

signals:
    // Esc or the window system asked to close the screen.
    void closeRequested();
    // The screen's native window was destroyed by someone else.
    void windowLost();

protected:
    virtual void keyPress(int character);
    virtual bool closable() const { return true; }

    int px(int twips) const;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void orderFocus();
    void showFocus(bool shown);
    void placeFocusRing();
    // Centres the screen on the desktop it is on and, where it was made to
    // fit, sets it to the scale that fits there: smaller when the desktop
    // shrank, larger again when it grew.
    void placeOnDesktop();
    void followDesktop(QScreen *desktop);
    void setScale(double scale);

    const WindowDesign &m_design;
    std::span<const Control> m_controls;
    std::vector<const Control *> m_panels;
    bool m_fitsDesktop;
    QRect m_placedOn;
    QMetaObject::Connection m_desktopWatch;
    double m_scale;
    InputRules m_input{*this};
    QPointer<QWindow> m_window;
    FocusRing *m_focusRing;
};

} // namespace kelumo
