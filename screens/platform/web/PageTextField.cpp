#include "screens/platform/web/PageTextField.h"

#include <QtGui/QInputMethodEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <emscripten/bind.h>

// PageTextField.js
extern "C" {
void kelumo_field_make();
void kelumo_field_place(int x, int y, int width, int height, const char *name);
void kelumo_field_release();
void kelumo_field_focus_back();
}

namespace kelumo {

PageTextField::PageTextField(QObject *parent)
    : QObject(parent)
{
    kelumo_field_make();
    connect(qApp, &QApplication::focusChanged, this, &PageTextField::follow);
    qApp->installEventFilter(this);
}

void PageTextField::focusBack()
{
    kelumo_field_focus_back();
}

void PageTextField::text(const std::string &preedit, const std::string &commit)
{
    QLineEdit *box = focusedBox();
    if (!box || box->isReadOnly())
        return;
    const QString growing = QString::fromStdString(preedit);
    QInputMethodEvent event(growing, {{QInputMethodEvent::Cursor, int(growing.size()), 1, {}}});
    event.setCommitString(QString::fromStdString(commit));
    QCoreApplication::sendEvent(box, &event);
}

bool PageTextField::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return commandAsText(*watched, static_cast<const QKeyEvent &>(*event));
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::EnabledChange:
    case QEvent::ReadOnlyChange:
        // The box moves with its window, or by itself.
        if (watched->isWidgetType()
            && (static_cast<QWidget *>(watched)->isWindow() || qobject_cast<QLineEdit *>(watched)))
            follow();
        break;
    default:
        break;
    }
    return false;
}

QLineEdit *PageTextField::focusedBox()
{
    return qobject_cast<QLineEdit *>(QApplication::focusWidget());
}

// A key pressed with Ctrl or Cmd (without AltGr's Alt) is a command, never
// text; Qt in the browser gives it the letter's text, which a box takes when
// the command is none of its own (Ctrl+A on an iPad). The box gets the key
// without it.
bool PageTextField::commandAsText(QObject &receiver, const QKeyEvent &key)
{
    const Qt::KeyboardModifiers held = key.modifiers();
    if (!(held & (Qt::ControlModifier | Qt::MetaModifier)) || (held & Qt::AltModifier) || key.text().isEmpty()
        || !qobject_cast<QLineEdit *>(&receiver))
        return false;
    QKeyEvent command(key.type(), key.key(), held, key.nativeScanCode(), key.nativeVirtualKey(),
                      key.nativeModifiers(), QString(), key.isAutoRepeat(), static_cast<quint16>(key.count()));
    command.setTimestamp(key.timestamp());
    QCoreApplication::sendEvent(&receiver, &command);
    return true;
}

void PageTextField::follow()
{
    QLineEdit *box = focusedBox();
    QRect place;
    if (box && box->isVisible() && box->isEnabled() && !box->isReadOnly() && box->isActiveWindow())
        place = QRect(box->mapToGlobal(QPoint()), box->size());
    if (place == m_place)
        return;
    m_place = place;
    if (place.isNull())
        kelumo_field_release();
    else
        kelumo_field_place(place.x(), place.y(), place.width(), place.height(),
                           box->accessibleName().toStdString().c_str());
}

} // namespace kelumo

// The field's text, from PageTextField.js.
EMSCRIPTEN_BINDINGS(kelumo_page_text_field)
{
    emscripten::function("kelumoFieldText", &kelumo::PageTextField::text);
}
