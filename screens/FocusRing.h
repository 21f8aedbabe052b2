#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

namespace kelumo {

// The mark of a text box or a button that has the keyboard while the pupil
// uses it: a solid ring around the control, clear of its edge, in the
// control's own colour, above everything else on the screen. It takes no
// clicks and is no object of the screen's for assistive technology.
class FocusRing : public QWidget
{
    Q_OBJECT

public:
    explicit FocusRing(QWidget *screen);

    // Puts the ring around a control of the screen, `gap` pixels clear of
    // it and `width` pixels wide; a null control hides the ring.
    void surround(const QWidget *control, QColor colour, int gap, int width);

    const QWidget *control() const { return m_control; }
    QColor colour() const { return m_colour; }
    int ringWidth() const { return m_width; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const QWidget *m_control = nullptr;
    QColor m_colour;
    int m_width = 0;
};

} // namespace kelumo
