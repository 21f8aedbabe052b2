/*
 * Keeps a copy of the visible screens in the page, and carries presses and focus from that copy
 * back to the widgets. Accessibility events and focus changes meet in changed, which queues one
 * run of show; show walks the top-level windows, rebuilds the table of controls and sends JSON to
 * the page if it differs from the last. Calls from the page find their widget in that table by
 * screen and control name. The static functions reach the instance through s_mirror and do without
 * it when it is null.
 */
#include "screens/platform/web/PageMirror.h"

#include "screens/platform/web/PageTextField.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtGui/QAccessible>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <emscripten/bind.h>

#include <algorithm>
#include <utility>

// PageMirror.js
extern "C" {
void kelumo_mirror_make();
void kelumo_mirror_show(const char *json);
void kelumo_mirror_say(const char *text);
}

namespace kelumo {

namespace {

// show stores under this key and controlOf looks up with it, so both must build it alike: "quiz"
// and "answer" give "quiz-answer".
QString keyOf(const QString &screen, const QString &control)
{
    return screen + QLatin1Char('-') + control;
}

// An empty role also serves as a filter: show leaves out a control that has none.
QString roleOf(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button: return QStringLiteral("button");
    case QAccessible::StaticText: return QStringLiteral("text");
    case QAccessible::EditableText: return QStringLiteral("textbox");
    default: return {};
    }
}

// The text a control shows, as it shows it; the name Qt's accessibility
// gives it is what a screen reader says.
QString shownText(const QWidget &widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(&widget))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(&widget))
        return button->text();
    return {};
}

} // namespace

PageMirror::PageMirror(QObject *parent, PageTextField &field)
    : QObject(parent)
    , m_field(field)
{
    s_mirror = this;
    kelumo_mirror_make();
    QAccessible::installUpdateHandler(&PageMirror::updated);
    // Qt's widgets skip some of their accessibility events while accessibility is inactive, and
    // the mirror would miss those changes.
    if (QPlatformAccessibility *bridge = QGuiApplicationPrivate::platformIntegration()->accessibility())
        bridge->setActive(true);
    connect(qApp, &QApplication::focusChanged, this, &PageMirror::changed);
}

PageMirror::~PageMirror()
{
    // Null removes the handler; one installed before the mirror is not put back.
    QAccessible::installUpdateHandler(nullptr);
    s_mirror = nullptr;
}

void PageMirror::say(const QString &text)
{
    // The UTF-8 copy lives only until this call returns, so the text has to be read during it.
    kelumo_mirror_say(text.toStdString().c_str());
}

void PageMirror::press(const std::string &screen, const std::string &control)
{
    QWidget *widget = controlOf(screen, control);
    QAccessibleInterface *node = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    // The press goes through the control's accessibility actions; a name that finds no widget, or
    // a control without actions, leaves it without effect.
    if (QAccessibleActionInterface *actions = node ? node->actionInterface() : nullptr)
        actions->doAction(QAccessibleActionInterface::pressAction());
}

void PageMirror::focus(const std::string &screen, const std::string &control)
{
    QWidget *widget = controlOf(screen, control);
    if (widget && widget->focusPolicy() != Qt::NoFocus && widget->isVisible()) {
        // The window is activated first, since focus set in an inactive window takes effect only
        // once that window becomes active.
        widget->activateWindow();
        widget->setFocus(Qt::OtherFocusReason);
    }
    // This runs even if the control could not take the focus, so that the page's keyboard focus
    // returns to the field or the canvas either way.
    if (s_mirror)
        s_mirror->m_field.focusBack();
}

void PageMirror::updated(QAccessibleEvent *event)
{
    switch (event->type()) {
    case QAccessible::ObjectCreated:
    case QAccessible::ObjectDestroyed:
    case QAccessible::ObjectShow:
    case QAccessible::ObjectHide:
    case QAccessible::ObjectReorder:
    case QAccessible::NameChanged:
    case QAccessible::DescriptionChanged:
    case QAccessible::StateChanged:
    case QAccessible::Focus:
        if (s_mirror)
            s_mirror->changed();
        break;
    default:
        break;
    }
}

QWidget *PageMirror::controlOf(const std::string &screen, const std::string &control)
{
    // An unknown name and a widget destroyed since the last show both give null, the latter
    // through QPointer.
    return s_mirror ? s_mirror->m_controls.value(keyOf(QString::fromStdString(screen), QString::fromStdString(control)))
                          .data()
                    : nullptr;
}

void PageMirror::changed()
{
    if (m_pending)
        return;
    // Three events in a row queue one show. The queued call also lets the code that sent the event
    // finish before the widgets are read.
    m_pending = true;
    QMetaObject::invokeMethod(this, &PageMirror::show, Qt::QueuedConnection);
}

void PageMirror::show()
{
    // Cleared before the walk, so that a change reported during it queues another run instead of
    // being lost.
    m_pending = false;
    QHash<QString, QPointer<QWidget>> controls;
    QJsonArray screens;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        QAccessibleInterface *screen = QAccessible::queryAccessibleInterface(window);
        if (!window->isVisible() || window->objectName().isEmpty() || !screen)
            continue;
        // In the screen's reading order (the design's, which Screen.cpp
        // gives each control): the question, the answer, the feedback and
        // the counters, then home.
        QList<QPair<QWidget *, QAccessibleInterface *>> ordered;
        for (int i = 0; i < screen->childCount(); ++i) {
            QAccessibleInterface *control = screen->child(i);
            QWidget *widget = control ? qobject_cast<QWidget *>(control->object()) : nullptr;
            if (widget && !roleOf(control->role()).isEmpty() && !widget->objectName().isEmpty()
                && !control->state().invisible)
                ordered.append({widget, control});
        }
        // A control without the property counts as 0 and comes first; the stable sort keeps equal
        // values in child order. Values 2, 0, 1 become 0, 1, 2.
        const auto readingOrder = [](const QWidget *widget) { return widget->property("readingOrder").toInt(); };
        std::stable_sort(ordered.begin(), ordered.end(), [&readingOrder](const auto &a, const auto &b) {
            return readingOrder(a.first) < readingOrder(b.first);
        });
        QJsonArray shown;
        for (const auto &[widget, control] : std::as_const(ordered)) {
            // Object names must be unique within a screen: a later control with the same key
            // replaces the earlier one here.
            controls.insert(keyOf(window->objectName(), widget->objectName()), widget);
            shown.append(QJsonObject{{QStringLiteral("control"), widget->objectName()},
                                     {QStringLiteral("role"), roleOf(control->role())},
                                     {QStringLiteral("name"), control->text(QAccessible::Name)},
                                     {QStringLiteral("shown"), shownText(*widget)},
                                     {QStringLiteral("description"), control->text(QAccessible::Description)}});
        }
        // A window remembers its focus widget while inactive, so "focus" says where the keyboard
        // is only together with "active".
        const QWidget *focused = window->focusWidget();
        screens.append(QJsonObject{{QStringLiteral("screen"), window->objectName()},
                                   {QStringLiteral("name"), screen->text(QAccessible::Name)},
                                   {QStringLiteral("active"), window->isActiveWindow()},
                                   {QStringLiteral("focus"), focused ? focused->objectName() : QString()},
                                   {QStringLiteral("controls"), shown}});
    }
    // Replaced even when the JSON turns out unchanged, because a widget may have been remade under
    // the same names and texts.
    m_controls = std::move(controls);
    std::string json = QJsonDocument(screens).toJson(QJsonDocument::Compact).toStdString();
    if (json == m_shown)
        return;
    m_shown = std::move(json);
    kelumo_mirror_show(m_shown.c_str());
}

} // namespace kelumo

// Presses and focus from PageMirror.js.
EMSCRIPTEN_BINDINGS(kelumo_page_mirror)
{
    emscripten::function("kelumoMirrorPress", &kelumo::PageMirror::press);
    emscripten::function("kelumoMirrorFocus", &kelumo::PageMirror::focus);
}
