#include "screens/Screen.h"

#include "screens/DesignFont.h"
#include "screens/FocusRing.h"
#include "screens/Label.h"
#include "screens/Shape.h"
#include "screens/platform/Platform.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProxyStyle>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleFactory>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace kelumo {

namespace {

constexpr int kOvalBorderPixels = 6;
// The focus ring of a text box or a button, in twips: clear of the
// control by 2 pixels and 3 wide at the design's size, never less than 2.
constexpr int kFocusRingGap = 30;
constexpr int kFocusRingWidth = 45;

// Buttons are drawn flat in their own background colour with a raised
// edge, which the classic style does and the shaded ones do not. The
// classic style's dotted focus rectangle is left out: the screen marks the
// focus itself, and only while the keyboard is in use.
class ButtonStyle final : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        if (element != PE_FrameFocusRect)
            QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

QStyle *buttonStyle()
{
    static QPointer<QStyle> style = []() -> QStyle * {
        QStyle *classic = QStyleFactory::create(QStringLiteral("Windows"));
        if (!classic)
            return nullptr;
        auto *buttons = new ButtonStyle(classic);
        buttons->setParent(qApp);
        return buttons;
    }();
    return style;
}

// The available area of a desktop, which a screen may take whole. Where Qt
// scales up by a whole factor, the area's size in Qt's pixels is rounded to
// the nearest and may be one more than there is room for on the display
// (1280 pixels at 3 are 427): one is left out. At a factor with a fraction
// (1.5) the size is taken as Qt gives it, as before.
QRect usableArea(const QScreen &desktop)
{
    const QRect available = desktop.availableGeometry();
    const qreal ratio = desktop.devicePixelRatio();
    if (ratio > 1 && ratio == std::floor(ratio) && !available.isEmpty())
        return available.adjusted(0, 0, -1, -1);
    return available;
}

} // namespace

double Screen::fittingScale(const WindowDesign &design, const QScreen *desktop)
{
    if (!desktop)
        desktop = QGuiApplication::primaryScreen();
    if (!desktop)
        return 1.0;
    const QRect available = usableArea(*desktop);
    // A desktop that says it has no room has not said yet what it has.
    if (available.isEmpty())
        return 1.0;
    const double across = available.width() / (double(design.width) / kTwipsPerPixel);
    const double down = available.height() / (double(design.height) / kTwipsPerPixel);
    return std::min({Platform::environmentScale(), across, down});
}

Screen::Screen(const WindowDesign &design, std::span<const Control> controls, double scale)
    : QWidget(nullptr, Platform::windowFlags())
    , m_design(design)
    , m_controls(controls)
    , m_fitsDesktop(scale <= 0)
    , m_scale(scale > 0 ? scale : fittingScale(design))
{
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QString::fromUtf8(design.title));
    setLayoutDirection(design.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor::fromRgb(design.background));
    setPalette(colours);
    setAutoFillBackground(true);
    // Sized before its labels, which fit their lines to it.
    setFixedSize(twipsToPixels(design.width, m_scale), twipsToPixels(design.height, m_scale));

    std::vector<QWidget *> labels;
    for (const Control &control : controls) {
        const QString caption = QString::fromUtf8(control.caption);
        switch (control.kind) {
        case Kind::Label:
            labels.push_back(new Label(control, m_scale, this));
            break;
        case Kind::ClickableLabel:
            labels.push_back(new ClickableLabel(control, m_scale, this));
            break;
        case Kind::TextBox: {
            auto *box = new QLineEdit(this);
            box->setObjectName(QString::fromLatin1(control.name));
            box->setAlignment(Qt::AlignCenter);
            box->setLayoutDirection(control.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
            box->setMaxLength(std::numeric_limits<int>::max());
            QPalette boxColours = box->palette();
            boxColours.setColor(QPalette::Text, QColor::fromRgb(control.colour));
            box->setPalette(boxColours);
            box->setText(caption);
            break;
        }
        case Kind::Button: {
            auto *button = new QPushButton(caption, this);
            button->setObjectName(QString::fromLatin1(control.name));
            button->setLayoutDirection(control.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
            button->setAutoDefault(false);
            if (QStyle *style = buttonStyle())
                button->setStyle(style);
            button->setFocusPolicy(Qt::StrongFocus);
            QPalette buttonColours = button->palette();
            buttonColours.setColor(QPalette::Button, QColor::fromRgb(control.colour));
            button->setPalette(buttonColours);
            break;
        }
        case Kind::Oval: {
            auto *shape = new Shape(palette().color(QPalette::Base), QColor::fromRgb(control.colour), 0, this);
            shape->setObjectName(QString::fromLatin1(control.name));
            break;
        }
        case Kind::Panel:
            m_panels.push_back(&control);
            break;
        }
    }
    for (QWidget *label : labels)
        label->raise();
    // The design's order is the screen's reading order, which raising the
    // labels took from the order of its children.
    int order = 0;
    for (const Control &control : controls) {
        if (QWidget *widget = findChild<QWidget *>(QString::fromLatin1(control.name), Qt::FindDirectChildrenOnly))
            widget->setProperty("readingOrder", order);
        ++order;
    }
    m_focusRing = new FocusRing(this);
    orderFocus();
    setScale(m_scale);
    connect(qApp, &QApplication::focusChanged, this, &Screen::placeFocusRing);
    // Followed to every native window Qt makes for the screen.
    Platform::watchForLoss(*this, [this] { emit windowLost(); });
}

Screen::~Screen()
{
    // QWidget's destructor still moves the focus, when the screen is gone.
    disconnect(qApp, &QApplication::focusChanged, this, &Screen::placeFocusRing);
}

void Screen::setScale(double scale)
{
    m_scale = scale;
    setFixedSize(twipsToPixels(m_design.width, scale), twipsToPixels(m_design.height, scale));
    for (const Control &control : m_controls) {
        QWidget *widget = findChild<QWidget *>(QString::fromLatin1(control.name), Qt::FindDirectChildrenOnly);
        if (!widget)
            continue;
        const QRect rect = twipsToPixels(control.left, control.top, control.width, control.height, scale);
        switch (control.kind) {
        case Kind::Label:
        case Kind::ClickableLabel:
            static_cast<Label *>(widget)->setScale(control, scale);
            break;
        case Kind::TextBox:
        case Kind::Button:
            widget->setGeometry(rect);
            widget->setFont(designFont(control.points, scale));
            break;
        case Kind::Oval:
            widget->setGeometry(rect);
            static_cast<Shape *>(widget)->setBorderWidth(std::max(1, static_cast<int>(std::lround(kOvalBorderPixels * scale))));
            break;
        case Kind::Panel: break;
        }
    }
    placeFocusRing();
    update();
}

void Screen::placeOnDesktop()
{
    QScreen *desktop = windowHandle() ? windowHandle()->screen() : QGuiApplication::primaryScreen();
    if (!desktop)
        return;
    m_placedOn = desktop->availableGeometry();
    const QRect available = usableArea(*desktop);
    if (m_fitsDesktop) {
        // Smaller where the desktop shrank, larger again, up to the
        // design's size, where it grew.
        const double fitting = fittingScale(m_design, desktop);
        if (fitting != m_scale)
            setScale(fitting);
    }
    QRect frame(QPoint(), size());
    frame.moveCenter(available.center());
    move(frame.topLeft());
}

void Screen::followDesktop(QScreen *desktop)
{
    disconnect(m_desktopWatch);
    if (!desktop)
        return;
    m_desktopWatch = connect(desktop, &QScreen::availableGeometryChanged, this, [this] {
        if (isVisible())
            placeOnDesktop();
    });
}

void Screen::present(const Screen *from)
{
    if (!m_window) {
        // Placed before its native window is made, which is then made where
        // it shows: moved once made, the window would be sized and measured
        // again through the window system before its first frame.
        placeOnDesktop();
    }
    const bool madeNow = !windowHandle() || !windowHandle()->handle();
    winId();
    // Qt makes a new window when the widget's native one was destroyed; the
    // key preview, the bursts and the desktop are followed on that one too.
    if (QWindow *window = windowHandle(); window != m_window) {
        m_window = window;
        window->installEventFilter(this);
        followDesktop(window->screen());
        connect(window, &QWindow::screenChanged, this, [this](QScreen *desktop) {
            followDesktop(desktop);
            if (isVisible())
                placeOnDesktop();
        });
    }
    // A desktop that changed while the screen was hidden: it follows now.
    const QScreen *desktop = m_window->screen();
    if (desktop && desktop->availableGeometry() != m_placedOn)
        placeOnDesktop();
    // Showing a window unmarks its focus: the mark is set once it shows.
    const bool keyboardInUse = from && from != this && from->testAttribute(Qt::WA_KeyboardFocusChange);
    Platform::keepOutOfTaskbar(*this);
    show();
    showFocus(keyboardInUse);
    // A window just made is above every other already; raised, it would be
    // moved and measured again through the window system before its first frame.
    if (!madeNow)
        raise();
    activateWindow();
}

void Screen::hideForGood()
{
    hide();
    destroy();
}

Label *Screen::label(const char *name) const
{
    return findChild<Label *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

void Screen::paintEvent(QPaintEvent *)
{
    if (m_panels.empty())
        return;
    QPainter painter(this);
    for (const Control *panel : m_panels) {
        painter.fillRect(twipsToPixels(panel->left, panel->top, panel->width, panel->height, m_scale),
                         QColor::fromRgb(panel->colour));
    }
}

ClickableLabel *Screen::clickableLabel(const char *name) const
{
    return findChild<ClickableLabel *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

int Screen::px(int twips) const
{
    return twipsToPixels(twips, m_scale);
}

void Screen::keyPress(int character)
{
    if (character == 27)
        emit closeRequested();
}

// Tab goes through the controls that take the keyboard in the order a
// right-to-left screen is read: row by row from the top, each row from the
// right.
void Screen::orderFocus()
{
    std::vector<const Control *> order;
    for (const Control &control : m_controls) {
        if (control.kind == Kind::TextBox || control.kind == Kind::Button || control.kind == Kind::ClickableLabel)
            order.push_back(&control);
    }
    const bool fromTheRight = m_design.rightToLeft;
    std::stable_sort(order.begin(), order.end(), [fromTheRight](const Control *a, const Control *b) {
        if (a->top != b->top)
            return a->top < b->top;
        return fromTheRight ? a->left + a->width > b->left + b->width : a->left < b->left;
    });
    QWidget *previous = nullptr;
    for (const Control *control : order) {
        QWidget *widget = findChild<QWidget *>(QString::fromLatin1(control->name), Qt::FindDirectChildrenOnly);
        if (previous)
            setTabOrder(previous, widget);
        previous = widget;
    }
}

// The focus shows while the pupil uses the keyboard: from a key on, until
// the next press of the mouse or a touch.
void Screen::showFocus(bool shown)
{
    if (testAttribute(Qt::WA_KeyboardFocusChange) == shown)
        return;
    setAttribute(Qt::WA_KeyboardFocusChange, shown);
    if (QWidget *focused = focusWidget())
        focused->update();
    placeFocusRing();
}

// The focused text box or button has the ring while the focus shows; the
// labels show it in their colours swapped.
void Screen::placeFocusRing()
{
    const QWidget *focused = focusWidget();
    const Control *marked = nullptr;
    if (focused && testAttribute(Qt::WA_KeyboardFocusChange) && !focused->isHidden()) {
        for (const Control &control : m_controls) {
            if ((control.kind == Kind::TextBox || control.kind == Kind::Button)
                && focused->objectName() == QLatin1String(control.name))
                marked = &control;
        }
    }
    if (!marked) {
        m_focusRing->surround(nullptr, {}, 0, 0);
        return;
    }
    const int gap = std::max(2, px(kFocusRingGap));
    const int width = std::max(2, px(kFocusRingWidth));
    m_focusRing->surround(focused, QColor::fromRgb(marked->colour), gap, width);
}

bool Screen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != windowHandle())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: showFocus(true); break;
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin: showFocus(false); break;
    default: break;
    }
    const InputRules::AtWindow verdict = m_input.atWindow(*watched, *event, isVisible());
    if (verdict.character)
        keyPress(verdict.character);
    return verdict.swallowed || QWidget::eventFilter(watched, event);
}

void Screen::keyPressEvent(QKeyEvent *event)
{
    const InputRules::AtScreen key = m_input.atScreen(*event);
    if (key.character)
        keyPress(key.character);
    // Keys that the focused label or button left to its screen: Enter and
    // Space act on it as a click does, once however long they are held;
    // the arrows move among the screen's labels and buttons, Left and Down
    // on in the reading order of a right-to-left screen.
    QWidget *focused = focusWidget();
    const bool choice = qobject_cast<ClickableLabel *>(focused) || qobject_cast<QAbstractButton *>(focused);
    // The keypad's Enter and arrows are the same keys.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (choice && plain) {
            if (!key.repeats) {
                if (auto *label = qobject_cast<ClickableLabel *>(focused))
                    label->activate();
                else
                    static_cast<QAbstractButton *>(focused)->click();
            }
            return;
        }
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        if ((choice || !focused) && plain) {
            const bool onward = event->key() == Qt::Key_Down
                                || event->key() == (layoutDirection() == Qt::RightToLeft ? Qt::Key_Left : Qt::Key_Right);
            focusNextPrevChild(onward);
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void Screen::closeEvent(QCloseEvent *event)
{
    // Screens are closed only by their own keys and labels, through the
    // screen manager; a close from the window system is handed to it.
    event->ignore();
    if (closable())
        emit closeRequested();
}

} // namespace kelumo
