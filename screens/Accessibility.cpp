#include "screens/Accessibility.h"

#include "screens/Label.h"
#include "screens/Shape.h"

#include <QtGui/QAccessible>
#include <QtWidgets/QAccessibleWidget>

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

// A label read out by its text, as Qt reads out its own labels, with a
// blank wherever a number touches a word, as in the true-or-false
// statement ("=3100فإن25×1.24"), so that the two are read apart.
class LabelAccessible final : public QAccessibleWidget
{
public:
    explicit LabelAccessible(Label *label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return readApart(static_cast<Label *>(widget())->text());
        return QAccessibleWidget::text(t);
    }

private:
    static QString readApart(const QString &shown)
    {
        QString read;
        read.reserve(shown.size() + 4);
        for (qsizetype i = 0; i < shown.size(); ++i) {
            if (i > 0 && (shown.at(i - 1).isDigit() != shown.at(i).isDigit())
                && (shown.at(i - 1).isLetter() || shown.at(i).isLetter()))
                read += QLatin1Char(' ');
            read += shown.at(i);
        }
        return read;
    }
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
    const QMetaObject *qtClass = object->metaObject();
    while (qtClass && QLatin1String(qtClass->className()).startsWith(QLatin1String("kelumo::")))
        qtClass = qtClass->superClass();
    if (qtClass == &QLabel::staticMetaObject) {
        if (auto *label = qobject_cast<Label *>(widget))
            return new LabelAccessible(label);
    } else if (qtClass == &QWidget::staticMetaObject) {
        // A screen is a window; the menu's ovals only frame its entries,
        // which say what they are.
        if (widget->isWindow())
            return new QAccessibleWidget(widget, QAccessible::Window);
        if (qobject_cast<Shape *>(widget))
            return new QAccessibleWidget(widget, QAccessible::NoRole);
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
