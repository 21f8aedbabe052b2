#include "screens/Screen.h"

#include "screens/Label.h"
#include "screens/PressBursts.h"
#include "screens/Shape.h"
#include "screens/WindowHints.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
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

// Buttons are drawn flat in their own background colour with a raised
// edge, which the classic style does and the shaded ones do not.
QStyle *buttonStyle()
{
    static QPointer<QStyle> style = [] {
        QStyle *classic = QStyleFactory::create(QStringLiteral("Windows"));
        if (classic)
            classic->setParent(qApp);
        return classic;
    }();
    return style;
}

} // namespace

double Screen::fittingScale(const WindowDesign &design)
{
    const QScreen *desktop = QGuiApplication::primaryScreen();
    if (!desktop)
        return 1.0;
    const QRect available = desktop->availableGeometry();
    const double across = available.width() / (double(design.width) / kTwipsPerPixel);
    const double down = available.height() / (double(design.height) / kTwipsPerPixel);
    return std::min({1.0, across, down});
}

Screen::Screen(const WindowDesign &design, std::span<const Control> controls, double scale)
    : QWidget(nullptr, windowFlagsForScreens())
    , m_scale(scale > 0 ? scale : fittingScale(design))
{
    scale = m_scale;
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QString::fromUtf8(design.title));
    setFixedSize(twipsToPixels(design.width, scale), twipsToPixels(design.height, scale));
    setLayoutDirection(design.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor::fromRgb(design.background));
    setPalette(colours);
    setAutoFillBackground(true);

    std::vector<QWidget *> labels;
    for (const Control &control : controls) {
        const QRect rect = twipsToPixels(control.left, control.top, control.width, control.height, scale);
        const QString caption = QString::fromUtf8(control.caption);
        switch (control.kind) {
        case Kind::Label:
            labels.push_back(new Label(control, scale, this));
            break;
        case Kind::ClickableLabel:
            labels.push_back(new ClickableLabel(control, scale, this));
            break;
        case Kind::TextBox: {
            auto *box = new QLineEdit(this);
            box->setObjectName(QString::fromLatin1(control.name));
            box->setGeometry(rect);
            box->setFont(designFont(control.points, scale));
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
            button->setGeometry(rect);
            button->setFont(designFont(control.points, scale));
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
        case Kind::Panel:
        case Kind::Oval: {
            const bool oval = control.kind == Kind::Oval;
            auto *shape = new Shape(oval ? Shape::Form::Oval : Shape::Form::Rectangle,
                                    oval ? palette().color(QPalette::Base) : QColor::fromRgb(control.colour),
                                    QColor::fromRgb(control.colour),
                                    oval ? std::max(1, static_cast<int>(std::lround(kOvalBorderPixels * scale))) : 0,
                                    this);
            shape->setObjectName(QString::fromLatin1(control.name));
            shape->setGeometry(rect);
            break;
        }
        }
    }
    for (QWidget *label : labels)
        label->raise();
}

void Screen::present()
{
    const bool firstShow = !m_watchingWindow;
    if (firstShow) {
        winId();
        windowHandle()->installEventFilter(this);
        m_watchingWindow = true;
        watchForLoss(*this, [this] { emit windowLost(); });
        if (const QScreen *desktop = QGuiApplication::primaryScreen()) {
            QRect frame(QPoint(), size());
            frame.moveCenter(desktop->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    show();
    raise();
    activateWindow();
    keepOutOfTaskbar(*this);
    // A window manager that has not yet taken the window over ignores the
    // request; it is made again once the window is on the screen.
    m_hintsDue = true;
}

Label *Screen::label(const char *name) const
{
    return findChild<Label *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

ClickableLabel *Screen::clickableLabel(const char *name) const
{
    return findChild<ClickableLabel *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

int Screen::px(int twips) const
{
    return twipsToPixels(twips, m_scale);
}

int Screen::characterOf(const QKeyEvent &event)
{
    // A held key repeats on the keyboard's own clock, not the pupil's.
    if (event.isAutoRepeat())
        return 0;
    switch (event.key()) {
    case Qt::Key_Escape: return 27;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    default: break;
    }
    const QString text = event.text();
    return text.isEmpty() ? 0 : text.at(0).unicode();
}

void Screen::keyPress(int character)
{
    if (character == 27)
        emit closeRequested();
}

bool Screen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != windowHandle())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        if (m_keyPreview) {
            if (const int character = characterOf(static_cast<const QKeyEvent &>(*event)))
                keyPress(character);
        }
        break;
    case QEvent::MouseButtonPress: {
        const auto &press = static_cast<const QMouseEvent &>(*event);
        // A press of a burst that began on another screen, and the rest of
        // its click, do nothing here.
        m_ignoringPress = m_bursts && !m_bursts->admits(*this, press);
        if (m_ignoringPress)
            return true;
        break;
    }
    case QEvent::Expose:
        if (m_hintsDue && windowHandle()->isExposed()) {
            m_hintsDue = false;
            keepOutOfTaskbar(*this);
        }
        break;
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        if (m_ignoringPress)
            return true;
        break;
    case QEvent::MouseButtonRelease:
        if (m_ignoringPress) {
            m_ignoringPress = static_cast<const QMouseEvent &>(*event).buttons() != Qt::NoButton;
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void Screen::keyPressEvent(QKeyEvent *event)
{
    // With key preview on, the window-level filter has seen this key already.
    if (!m_keyPreview) {
        if (const int character = characterOf(*event))
            keyPress(character);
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
