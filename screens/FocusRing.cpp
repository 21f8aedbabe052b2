/*
 * Frames one control with a coloured band: surround fits this widget around the control, and
 * paintEvent fills only its outer edge.
 */
#include "screens/FocusRing.h"

#include <QtGui/QPainter>

namespace kelumo {

FocusRing::FocusRing(QWidget *screen)
    : QWidget(screen)
{
    // The ring covers its control, so clicks must pass through to it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void FocusRing::surround(const QWidget *control, QColor colour, int gap, int width)
{
    m_control = control;
    if (!control) {
        hide();
        return;
    }
    m_colour = colour;
    m_width = width;
    const int out = gap + width;
    // With gap 2 and width 3 each side grows by 5. The control must share the ring's parent, whose
    // coordinates geometry() uses.
    setGeometry(control->geometry().adjusted(-out, -out, out, out));
    raise();
    show();
    // A new colour at an unchanged place would otherwise not be repainted.
    update();
}

void FocusRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect outer = rect();
    const QRect inner = outer.adjusted(m_width, m_width, -m_width, -m_width);
    QRegion ring = QRegion(outer).subtracted(QRegion(inner));
    for (const QRect &part : ring)
        painter.fillRect(part, m_colour);
}

} // namespace kelumo
