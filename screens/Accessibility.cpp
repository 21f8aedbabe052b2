#include "screens/Accessibility.h"

#include "screens/Label.h"
#include "screens/Screen.h"

#include <QtGui/QAccessible>
#include <QtCore/QPointer>
#include <QtWidgets/QAccessibleWidget>

#include <vector>

namespace kelumo {

namespace {

class ClickableLabelAccessible final : public QAccessibleWidget
{
public:
    explicit ClickableLabelAccessible(ClickableLabel *label) : QAccessibleWidget(label, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return label()->text();
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString &action) override
    {
        if (action == pressAction() && label()->isVisible())
            label()->activate();
    }

private:
    ClickableLabel *label() const { return static_cast<ClickableLabel *>(widget()); }
};

// A label read out by its text, as Qt reads out its own labels.
class LabelAccessible final : public QAccessibleWidget
{
public:
    explicit LabelAccessible(Label *label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<Label *>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

// A label its screen draws, read out by its text as a label widget is.
class DrawnLabelAccessible final : public QAccessibleInterface
{
public:
    DrawnLabelAccessible(Screen *screen, std::size_t index) : m_screen(screen), m_index(index) {}

    bool isValid() const override { return m_screen && m_index < m_screen->drawnLabels().size(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_screen ? m_screen->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_screen.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::StaticText; }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid())
            return {};
        return label().line.text();
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect place = label().rect;
        return {m_screen->mapToGlobal(place.topLeft()), place.size()};
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !isValid() || !m_screen->isVisible();
        return state;
    }

private:
    const DrawnLabel &label() const { return m_screen->drawnLabels()[m_index]; }

    QPointer<Screen> m_screen;
    std::size_t m_index;
};

// A screen, with the labels it draws after its widgets among its children.
// Their interfaces are made when first asked for and belong to Qt's
// register of interfaces; the screen's takes them out when it goes.
class ScreenAccessible final : public QAccessibleWidget
{
public:
    explicit ScreenAccessible(Screen *screen)
        : QAccessibleWidget(screen)
        , m_drawn(screen->drawnLabels().size())
    {
    }
    ~ScreenAccessible() override
    {
        for (QAccessible::Id id : m_drawn) {
            if (id)
                QAccessible::deleteAccessibleInterface(id);
        }
    }

    int childCount() const override { return QAccessibleWidget::childCount() + int(m_drawn.size()); }

    QAccessibleInterface *child(int index) const override
    {
        const int widgets = QAccessibleWidget::childCount();
        if (index < widgets)
            return QAccessibleWidget::child(index);
        const auto drawn = std::size_t(index - widgets);
        if (drawn >= m_drawn.size())
            return nullptr;
        if (!m_drawn[drawn])
            m_drawn[drawn] = QAccessible::registerAccessibleInterface(new DrawnLabelAccessible(screen(), drawn));
        return QAccessible::accessibleInterface(m_drawn[drawn]);
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (std::size_t i = 0; i < m_drawn.size(); ++i) {
            if (m_drawn[i] && QAccessible::accessibleInterface(m_drawn[i]) == child)
                return QAccessibleWidget::childCount() + int(i);
        }
        return QAccessibleWidget::indexOfChild(child);
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        if (QAccessibleInterface *widget = QAccessibleWidget::childAt(x, y))
            return widget;
        for (int i = QAccessibleWidget::childCount(); i < childCount(); ++i) {
            QAccessibleInterface *drawn = child(i);
            if (drawn && drawn->rect().contains(x, y))
                return drawn;
        }
        return nullptr;
    }

private:
    Screen *screen() const { return static_cast<Screen *>(widget()); }

    mutable std::vector<QAccessible::Id> m_drawn;
};

// The program's own widget classes are answered here, the clickable labels
// as buttons and the others as the Qt class they build on: for a class name
// nobody answers, Qt searches its plugin folders first, which every screen
// would otherwise pay for before its first frame.
QAccessibleInterface *accessibleFor(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType() || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (auto *clickable = qobject_cast<ClickableLabel *>(widget))
        return new ClickableLabelAccessible(clickable);
    if (auto *screen = qobject_cast<Screen *>(widget))
        return new ScreenAccessible(screen);
    const QMetaObject *qtClass = object->metaObject();
    while (qtClass && QLatin1String(qtClass->className()).startsWith(QLatin1String("kelumo::")))
        qtClass = qtClass->superClass();
    if (qtClass == &QLabel::staticMetaObject) {
        if (auto *label = qobject_cast<Label *>(widget))
            return new LabelAccessible(label);
    } else if (qtClass == &QWidget::staticMetaObject) {
        return new QAccessibleWidget(widget);
    }
    return nullptr;
}

} // namespace

void installAccessibility()
{
    QAccessible::installFactory(accessibleFor);
}

void announce(QWidget *line)
{
    QAccessibleEvent shown(line, QAccessible::Alert);
    QAccessible::updateAccessibility(&shown);
}

} // namespace kelumo
