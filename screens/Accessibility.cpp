#include "screens/Accessibility.h"

#include "screens/FocusRing.h"
#include "screens/Label.h"
#include "screens/Shape.h"
#include "screens/platform/Platform.h"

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

// A label read out by its text, as Qt reads out its own labels, its
// numbers apart from its words.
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
};

// The line a screen says: a notification that appears and is gone again,
// never drawn and never in the screen's tree of controls.
class Announcement final : public QWidget
{
public:
    static constexpr const char *kName = "kelumoAnnouncement";

    explicit Announcement(QWidget *screen) : QWidget(screen)
    {
        setObjectName(QLatin1String(kName));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(0, 0, 0, 0);
    }
};

class AnnouncementAccessible final : public QAccessibleWidget
{
public:
    explicit AnnouncementAccessible(QWidget *line) : QAccessibleWidget(line, QAccessible::Notification) {}
};

// A screen: a window whose children are the controls it shows.
class ScreenAccessible final : public QAccessibleWidget
{
public:
    explicit ScreenAccessible(QWidget *screen) : QAccessibleWidget(screen, QAccessible::Window) {}

    int childCount() const override { return int(shownChildren().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> shown = shownChildren();
        return index >= 0 && index < shown.size() ? QAccessible::queryAccessibleInterface(shown.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child ? int(shownChildren().indexOf(qobject_cast<QWidget *>(child->object()))) : -1;
    }

private:
    QList<QWidget *> shownChildren() const
    {
        QList<QWidget *> shown;
        for (QWidget *child : widget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!child->isWindow() && !child->isHidden() && !dynamic_cast<const Announcement *>(child)
                && !qobject_cast<const FocusRing *>(child))
                shown << child;
        }
        return shown;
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
        if (widget->objectName() == QLatin1String(Announcement::kName) && dynamic_cast<Announcement *>(widget))
            return new AnnouncementAccessible(widget);
        // A screen is a window; the menu's ovals only frame its entries,
        // which say what they are.
        if (widget->isWindow())
            return new ScreenAccessible(widget);
        if (qobject_cast<Shape *>(widget) || qobject_cast<FocusRing *>(widget))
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

QString readApart(const QString &shown)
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

void announce(QWidget &screen, const QString &text)
{
    if (Platform::announce(screen, text))
        return;
    auto *line = dynamic_cast<Announcement *>(
        screen.findChild<QWidget *>(QLatin1String(Announcement::kName), Qt::FindDirectChildrenOnly));
    if (!line)
        line = new Announcement(&screen);
    line->hide();
    line->setAccessibleName(text);
    line->show();
}

void reportShown(QWidget &control, bool shown)
{
    QAccessibleEvent event(&control, shown ? QAccessible::ObjectCreated : QAccessible::ObjectDestroyed);
    QAccessible::updateAccessibility(&event);
}

} // namespace kelumo
