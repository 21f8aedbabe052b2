#include "screens/Accessibility.h"

#include "screens/FocusRing.h"
#include "screens/Label.h"
#include "screens/Shape.h"
#include "screens/platform/Platform.h"

#include <QtGui/QAccessible>
#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QPushButton>

namespace kelumo {

namespace {

class ClickableLabelAccessible final : public QAccessibleWidget
{
public:
    explicit ClickableLabelAccessible(ClickableLabel *label) : QAccessibleWidget(label, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return spokenText(label()->text());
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

// A label read out by its text, as Qt reads out its own labels, in its
// spoken form.
class LabelAccessible final : public QAccessibleWidget
{
public:
    explicit LabelAccessible(Label *label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return spokenText(static_cast<Label *>(widget())->text());
        return QAccessibleWidget::text(t);
    }
};

// A push button (a product of the product choice), read out by its
// caption in its spoken form, pressed as a click presses it.
class ButtonAccessible final : public QAccessibleWidget
{
public:
    explicit ButtonAccessible(QPushButton *button) : QAccessibleWidget(button, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return spokenText(button()->text());
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.pressed = button()->isDown();
        return state;
    }

    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }

    void doAction(const QString &action) override
    {
        if (action != pressAction())
            QAccessibleWidget::doAction(action);
        else if (button()->isVisible() && button()->isEnabled())
            button()->animateClick();
    }

private:
    QPushButton *button() const { return static_cast<QPushButton *>(widget()); }
};

// The line a screen says: a notification that appears and is gone again,
// never drawn and never in the screen's tree of controls. It goes with its
// screen, which would otherwise show it again when it is shown again: a
// screen reader would hear the last line said before once more.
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
        screen->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::Hide)
            hide();
        return false;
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
    if (object->metaObject() == &QPushButton::staticMetaObject)
        return new ButtonAccessible(static_cast<QPushButton *>(widget));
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

QString spokenText(const QString &shown)
{
    const QString apart = readApart(shown);
    static const QString point = QStringLiteral(" فاصلة .");
    QString spoken;
    spoken.reserve(apart.size() + 8);
    for (qsizetype i = 0; i < apart.size(); ++i) {
        const QChar c = apart.at(i);
        const bool between = i > 0 && i + 1 < apart.size() && apart.at(i - 1).isDigit() && apart.at(i + 1).isDigit();
        if (between && (c == u'.' || c == u'\u066B'))
            spoken += point;
        else
            spoken += c;
    }
    return spoken;
}

void announce(QWidget &screen, const QString &shown)
{
    const QString text = spokenText(shown);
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
