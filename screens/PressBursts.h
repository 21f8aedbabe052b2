#pragma once

#include <QtCore/QPoint>
#include <QtCore/QPointer>

class QMouseEvent;
class QObject;

namespace kelumo {

// Presses of one mouse button that follow each other within the
// double-click interval and distance are one burst. A burst acts on the
// screen it began on; whatever of it lands on another screen, because the
// first press moved the pupil there, does nothing.
class PressBursts
{
public:
    // Takes in a press that reached a screen: whether it acts there.
    bool admits(const QObject &screen, const QMouseEvent &press);

private:
    QPointer<const QObject> m_origin;
    bool m_any = false;
    Qt::MouseButton m_button = Qt::NoButton;
    QPoint m_at;
    quint64 m_timestamp = 0;
};

} // namespace kelumo
