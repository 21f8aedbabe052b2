#include "screens/Label.h"

#include "screens/DesignFont.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>

#include <algorithm>
#include <limits>

namespace kelumo {

Label::Label(const Control &design, double scale, QWidget *parent)
    : QLabel(parent)
    , m_designRect(twipsToPixels(design.left, design.top, design.width, design.height, scale))
    , m_anchor(design.align)
{
    setObjectName(QString::fromLatin1(design.name));
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setLayoutDirection(design.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    setAlignment(alignmentOf(design.align));

    const QFont font = designFont(design.points, scale);
    m_designPixelSize = font.pixelSize();
    setFont(font);

    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, QColor::fromRgb(design.colour));
    setPalette(colours);

    setCaption(QString::fromUtf8(design.caption));
}

Label::~Label() = default;

void Label::setScale(const Control &design, double scale)
{
    m_designRect = twipsToPixels(design.left, design.top, design.width, design.height, scale);
    const QFont font = designFont(design.points, scale);
    m_designPixelSize = font.pixelSize();
    setFont(font);
    fitToText();
    emit captionChanged();
}

void Label::setCaption(const QString &text)
{
    setText(text);
    fitToText();
    emit captionChanged();
}

void Label::setFontScale(double factor)
{
    m_fontScale = factor;
    fitToText();
}

// The size hint of a plain line of text without margins or indent, laid out
// once where QLabel's own hint lays the line out three times and its paint
// once more, and kept until the text or the font changes, as QLabel keeps
// its hint.
QSize Label::lineSize() const
{
    ensurePolished();
    if (m_line.text() != text() || m_line.font() != font()) {
        m_line = TextLine(text(), font());
        if (m_line.isLaidOut()) {
            m_lineSize = m_line.size();
        } else {
            const Qt::Alignment flags = QStyle::visualAlignment(m_line.direction(), alignment()) & ~(Qt::AlignVCenter | Qt::AlignHCenter);
            m_lineSize = fontMetrics().boundingRect(0, 0, 2000, 2000, static_cast<int>(flags.toInt()), text()).size();
        }
    }
    return m_lineSize.expandedTo(minimumSize());
}

// Draws the kept line where QLabel would draw its text: aligned in the
// label, in the foreground colour, clipped to the label if it overflows.
// Disabled text is left to the style.
void Label::paintEvent(QPaintEvent *event)
{
    lineSize();
    if (!m_line.isLaidOut() || !isEnabled()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    QBrush ink = option.palette.brush(foregroundRole());
    if (marked()) {
        painter.fillRect(rect(), ink);
        ink = window()->palette().brush(window()->backgroundRole());
    }
    painter.setPen(QPen(ink, painter.pen().widthF()));
    m_line.draw(painter, contentsRect(), QStyle::visualAlignment(m_line.direction(), alignment()));
}

void Label::fitToText()
{
    QFont sized = font();
    sized.setPixelSize(std::max(1, static_cast<int>(m_designPixelSize * m_fontScale)));
    // A line wider than its window is set smaller until it fits; the label
    // is left in the font that fits.
    const QWidget *window = parentWidget();
    fittingFont(sized, window ? window->width() : std::numeric_limits<int>::max(), [this](const QFont &font) {
        setFont(font);
        return lineSize();
    });
    setGeometry(placedLine(lineSize(), m_designRect, m_anchor, window ? window->width() : -1));
}

ClickableLabel::ClickableLabel(const Control &design, double scale, QWidget *parent)
    : Label(design, scale, parent)
{
    setFocusPolicy(Qt::TabFocus);
}

bool ClickableLabel::marked() const
{
    return hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void ClickableLabel::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void ClickableLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_pressed = false;
    event->accept();
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click)
        emit clicked();
}

} // namespace kelumo
