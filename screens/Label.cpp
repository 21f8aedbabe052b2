#include "screens/Label.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>

#include <algorithm>
#include <cmath>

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

namespace {

Qt::LayoutDirection directionOf(const QString &text)
{
    return text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
}

// A plain line laid out as QLabel lays out its text to draw it: in the
// direction of the text, on one line that never wraps, its glyphs kept.
// None for texts that QLabel changes before it lays them out.
std::unique_ptr<QTextLayout> layOutLine(const QString &text, const QFont &font)
{
    const bool changedByQLabel = std::any_of(text.begin(), text.end(), [](QChar c) {
        return c == u'\n' || c == u'\r' || c == u'\t' || c == QChar(0x9c);
    });
    if (text.isEmpty() || changedByQLabel)
        return nullptr;
    auto layout = std::make_unique<QTextLayout>(text, font);
    QTextOption option;
    option.setTextDirection(directionOf(text));
    option.setAlignment(Qt::AlignLeft);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    line.setLineWidth(0x01000000);
    line.setPosition(QPointF(0, 0));
    layout->endLayout();
    return layout;
}

qreal lineHeight(const QTextLine &line)
{
    return line.ascent() + line.descent();
}

} // namespace

// The size hint of a plain line of text without margins or indent, laid out
// once where QLabel's own hint lays the line out three times and its paint
// once more, and kept until the text or the font changes, as QLabel keeps
// its hint.
QSize Label::lineSize() const
{
    ensurePolished();
    if (m_measured.text != text() || m_measured.font != font()) {
        std::unique_ptr<QTextLayout> layout = layOutLine(text(), font());
        QSize size;
        if (layout) {
            const QTextLine line = layout->lineAt(0);
            size = QSize(static_cast<int>(std::ceil(line.naturalTextWidth())),
                         static_cast<int>(std::ceil(lineHeight(line))));
        } else {
            const Qt::Alignment flags = QStyle::visualAlignment(directionOf(text()), alignment()) & ~(Qt::AlignVCenter | Qt::AlignHCenter);
            size = fontMetrics().boundingRect(0, 0, 2000, 2000, static_cast<int>(flags.toInt()), text()).size();
        }
        m_measured = {text(), font(), size, std::move(layout)};
    }
    return m_measured.size.expandedTo(minimumSize());
}

// Draws the kept line where QLabel would draw its text: aligned in the
// label, in the foreground colour, clipped to the label if it overflows.
// Disabled text is left to the style.
void Label::paintEvent(QPaintEvent *event)
{
    lineSize();
    const QTextLayout *layout = m_measured.layout.get();
    if (!layout || !isEnabled()) {
        QLabel::paintEvent(event);
        return;
    }
    const Qt::Alignment align = QStyle::visualAlignment(directionOf(text()), alignment());
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    painter.setPen(QPen(option.palette.brush(foregroundRole()), painter.pen().widthF()));

    const QTextLine line = layout->lineAt(0);
    const QRectF area = contentsRect();
    const qreal height = lineHeight(line);
    qreal y = 0;
    if (align & Qt::AlignBottom)
        y = area.height() - height;
    else if (align & Qt::AlignVCenter)
        y = (area.height() - height) / 2;
    const auto across = [&](qreal width) {
        if (align & Qt::AlignRight)
            return area.width() - width;
        if (align & Qt::AlignHCenter)
            return (area.width() - width) / 2;
        return qreal(0);
    };
    const QRectF bounds(area.x() + across(line.naturalTextWidth()), area.y() + y, line.naturalTextWidth(), height);
    if (!area.contains(bounds))
        painter.setClipRect(area, Qt::IntersectClip);
    line.draw(&painter, QPointF(area.x() + across(line.horizontalAdvance()), area.y() + y));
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
