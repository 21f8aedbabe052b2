#include "screens/Label.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QStyle>

#include <algorithm>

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
    switch (design.align) {
    case Align::Left: setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter); break;
    case Align::Centre: setAlignment(Qt::AlignCenter); break;
    case Align::Right: setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter); break;
    }

    const QFont font = designFont(design.points, scale);
    m_designPixelSize = font.pixelSize();
    setFont(font);

    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, QColor::fromRgb(design.colour));
    setPalette(colours);

    setCaption(QString::fromUtf8(design.caption));
}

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
// once where QLabel's own hint lays the line out three times, and kept until
// the text or the font changes, as QLabel keeps its hint.
QSize Label::lineSize() const
{
    ensurePolished();
    if (m_measured.text != text() || m_measured.font != font()) {
        const Qt::LayoutDirection direction = text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
        const Qt::Alignment flags = QStyle::visualAlignment(direction, alignment()) & ~(Qt::AlignVCenter | Qt::AlignHCenter);
        const QRect line = fontMetrics().boundingRect(0, 0, 2000, 2000, static_cast<int>(flags.toInt()), text());
        m_measured = {text(), font(), line.size()};
    }
    return m_measured.size.expandedTo(minimumSize());
}

void Label::fitToText()
{
    QFont sized = font();
    sized.setPixelSize(std::max(1, static_cast<int>(m_designPixelSize * m_fontScale)));
    setFont(sized);
    QSize size = lineSize();
    // A line wider than its window is set smaller until it fits.
    const QWidget *window = parentWidget();
    while (window && size.width() > window->width() && sized.pixelSize() > 1) {
        sized.setPixelSize(std::max(1, sized.pixelSize() * window->width() / size.width()));
        setFont(sized);
        size = lineSize();
    }
    int x = m_designRect.left();
    switch (m_anchor) {
    case Align::Left: break;
    case Align::Centre: x = m_designRect.left() + (m_designRect.width() - size.width()) / 2; break;
    case Align::Right: x = m_designRect.left() + m_designRect.width() - size.width(); break;
    }
    if (window) {
        x = std::min(x, window->width() - size.width());
        x = std::max(x, 0);
    }
    setGeometry(x, m_designRect.top(), size.width(), size.height());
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
