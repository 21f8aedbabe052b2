/*
 * Paints an antialiased ellipse as large as the widget, with an optional border, and lets mouse
 * events through to what lies beneath.
 */
#include "screens/Shape.h"

#include <QtGui/QPainter>
#include <QtGui/QPen>

namespace kelumo {

Shape::Shape(QColor fill, QColor border, int borderWidth, QWidget *parent)
    : QWidget(parent)
    , m_fill(fill)
    , m_border(border)
    , m_borderWidth(borderWidth)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void Shape::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(m_fill);
    if (m_borderWidth > 0) {
        // The border lies inside the shape's bounds, as the design measures it.
        QPen pen(m_border, m_borderWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
    } else {
        painter.setPen(Qt::NoPen);
    }
    // A pen is centred on its path, so half of it would be cut off: 6 wide in a 100 pixel widget,
    // the path spans 3 to 97.
    const qreal inset = m_borderWidth / 2.0;
    const QRectF bounds = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    painter.drawEllipse(bounds);
}

} // namespace kelumo
