/*
 * Compares a mouse press with the one before it and tells whether the screen it reached may act on
 * it.
 */
#include "screens/PressBursts.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QStyleHints>

#include <cstdlib>

namespace kelumo {

bool PressBursts::admits(const QObject &screen, const QMouseEvent &press)
{
    const QStyleHints *hints = QGuiApplication::styleHints();
    const auto interval = static_cast<quint64>(hints->mouseDoubleClickInterval());
    const int distance = hints->mouseDoubleClickDistance();
    const QPoint at = press.globalPosition().toPoint();
    // Measured from the previous press, not the first: at 400 ms, presses at 0, 300 and 600 are
    // one burst. Checking the order first keeps the unsigned difference from wrapping.
    const bool sameBurst = m_any && press.button() == m_button && press.timestamp() >= m_timestamp
                           && press.timestamp() - m_timestamp < interval && std::abs(at.x() - m_at.x()) <= distance
                           && std::abs(at.y() - m_at.y()) <= distance;
    if (!sameBurst)
        m_origin = &screen;
    m_any = true;
    m_button = press.button();
    m_at = at;
    m_timestamp = press.timestamp();
    // A burst whose screen has gone began elsewhere too.
    return m_origin == &screen;
}

} // namespace kelumo
