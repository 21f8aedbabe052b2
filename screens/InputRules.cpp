/*
 * Decides which key and mouse events at a window go on and which character the screen handles.
 * State carries over between events: the last key release helps to spot unmarked repeats, and
 * m_ignoringPress carries the verdict on a press through to the end of its click.
 */
#include "screens/InputRules.h"

#include "screens/PressBursts.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>

namespace kelumo {

InputRules::AtWindow InputRules::atWindow(QObject &window, const QEvent &event, bool screenVisible)
{
    switch (event.type()) {
    case QEvent::KeyPress: {
        if (!screenVisible)
            return {true, 0};
        const auto &key = static_cast<const QKeyEvent &>(event);
        // The isAutoRepeat() test comes first so that the marked copy sent below is not taken for
        // another unmarked repeat and sent again without end.
        if (!key.isAutoRepeat() && m_repeats(m_lastRelease, {key.nativeScanCode(), key.timestamp()})) {
            QKeyEvent marked(key.type(), key.key(), key.modifiers(), key.nativeScanCode(), key.nativeVirtualKey(),
                             key.nativeModifiers(), key.text(), true, static_cast<quint16>(key.count()), key.device());
            marked.setTimestamp(key.timestamp());
            QCoreApplication::sendEvent(&window, &marked);
            return {true, 0};
        }
        if (m_keyPreview)
            return {false, characterOf(key)};
        return {};
    }
    case QEvent::KeyRelease: {
        const auto &key = static_cast<const QKeyEvent &>(event);
        // Recorded even while the screen is hidden, for comparison with the next press.
        m_lastRelease = {key.nativeScanCode(), key.timestamp()};
        return {};
    }
    case QEvent::MouseButtonPress:
        m_ignoringPress = m_bursts && !m_bursts->admits(m_screen, static_cast<const QMouseEvent &>(event));
        return {m_ignoringPress, 0};
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return {m_ignoringPress, 0};
    case QEvent::MouseButtonRelease:
        if (!m_ignoringPress)
            return {};
        // The click is over once its last button is up.
        m_ignoringPress = static_cast<const QMouseEvent &>(event).buttons() != Qt::NoButton;
        return {true, 0};
    default:
        return {};
    }
}

InputRules::AtScreen InputRules::atScreen(const QKeyEvent &press) const
{
    // With preview on, atWindow has already given the character; giving it here too would count
    // one Enter twice.
    return {m_keyPreview ? 0 : characterOf(press), press.isAutoRepeat()};
}

int InputRules::characterOf(const QKeyEvent &press)
{
    // A held key repeats on the keyboard's own clock, not the pupil's.
    if (press.isAutoRepeat())
        return 0;
    switch (press.key()) {
    case Qt::Key_Escape: return 27;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    default: break;
    }
    const QString text = press.text();
    // Only the first UTF-16 unit counts: "5" gives 53.
    return text.isEmpty() ? 0 : text.at(0).unicode();
}

} // namespace kelumo
