/*
 * Describes the program's visible windows as a JSON array built anew at each call, so nothing is
 * cached and the caller has to ask again to see a change. Each window with an object name gives
 * its place, its named direct children, and its activation and focus. The static s_view only tells
 * whether a view exists; the windows themselves come from QApplication.
 */
#include "screens/platform/web/PageScreensView.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>

#include <emscripten/bind.h>

namespace kelumo {

namespace {

// A box gives its real content, whatever its echo mode draws. Other kinds of widget give an empty
// text.
QString textOf(const QWidget &widget)
{
    if (auto *label = qobject_cast<const QLabel *>(&widget))
        return label->text();
    if (auto *box = qobject_cast<const QLineEdit *>(&widget))
        return box->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(&widget))
        return button->text();
    return {};
}

QJsonObject placed(const QString &name, const QRect &place)
{
    return QJsonObject{{QStringLiteral("name"), name},
                       {QStringLiteral("x"), place.x()}, {QStringLiteral("y"), place.y()},
                       {QStringLiteral("w"), place.width()}, {QStringLiteral("h"), place.height()}};
}

} // namespace

PageScreensView::PageScreensView(QObject *parent)
    : QObject(parent)
{
    s_view = this;
}

PageScreensView::~PageScreensView()
{
    s_view = nullptr;
}

std::string PageScreensView::visibleScreens()
{
    QJsonArray screens;
    // Without a view the list is empty and the result is "[]", still valid JSON.
    const QWidgetList windows = s_view ? QApplication::topLevelWidgets() : QWidgetList();
    for (QWidget *window : windows) {
        if (!window->isVisible() || window->objectName().isEmpty())
            continue;
        QJsonArray controls;
        // Widgets nested deeper than one level are not listed.
        for (QWidget *child : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (child->objectName().isEmpty())
                continue;
            // The child's own position is relative to its window, so it is mapped: a child at (20,
            // 30) in a frameless window at (100, 50) is given as (120, 80).
            QJsonObject control = placed(child->objectName(), QRect(child->mapToGlobal(QPoint()), child->size()));
            control.insert(QStringLiteral("text"), textOf(*child));
            // Hidden children stay in the list with this set to false, whereas hidden windows are
            // left out.
            control.insert(QStringLiteral("visible"), child->isVisible());
            controls.append(control);
        }
        QJsonObject screen = placed(window->objectName(), window->geometry());
        screen.insert(QStringLiteral("controls"), controls);
        // Whether the keyboard reaches this screen, and which control it
        // reaches there.
        screen.insert(QStringLiteral("active"), window->isActiveWindow());
        const QWidget *focused = window->focusWidget();
        screen.insert(QStringLiteral("focus"), focused ? focused->objectName() : QString());
        screens.append(screen);
    }
    return QJsonDocument(screens).toJson(QJsonDocument::Compact).toStdString();
}

} // namespace kelumo

EMSCRIPTEN_BINDINGS(kelumo_page_screens_view)
{
    emscripten::function("kelumoScreens", &kelumo::PageScreensView::visibleScreens);
}
