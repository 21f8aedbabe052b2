#include "screens/Accessibility.h"

#include "screens/Label.h"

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

QAccessibleInterface *accessibleFor(const QString &className, QObject *object)
{
    if (className == QLatin1String(ClickableLabel::staticMetaObject.className()) && object)
        return new ClickableLabelAccessible(static_cast<ClickableLabel *>(object));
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
