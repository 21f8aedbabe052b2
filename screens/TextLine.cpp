/*
 * Lays a one-line text out once, draws it as often as asked, and works out which font and place
 * let it stand in a window. The constructor shapes and measures the text; draw() only reads the
 * layout it kept. fittingFont() and placedLine() hold no state: the caller supplies the measuring
 * and applies the result.
 */
#include "screens/TextLine.h"

#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

#include <algorithm>
#include <cmath>

namespace kelumo {

namespace {

qreal lineHeight(const QTextLine &line)
{
    return line.ascent() + line.descent();
}

} // namespace

TextLine::TextLine(const QString &text, const QFont &font)
    : m_text(text)
    , m_font(font)
{
    // QLabel changes these before it lays a text out; such texts are left to it.
    const bool changedByQLabel = std::any_of(text.begin(), text.end(), [](QChar c) {
        return c == u'\n' || c == u'\r' || c == u'\t' || c == QChar(0x9c);
    });
    // Leaving here keeps m_layout null, which isLaidOut() and draw() test.
    if (text.isEmpty() || changedByQLabel)
        return;
    auto layout = std::make_shared<QTextLayout>(text, font);
    QTextOption option;
    option.setTextDirection(direction());
    // Left for right-to-left text too: aligned right, it would stand at the far end of the huge
    // line width set below.
    option.setAlignment(Qt::AlignLeft);
    layout->setTextOption(option);
    // Without the cache the glyphs are dropped at endLayout() and each draw would shape the text
    // again.
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    line.setLineWidth(0x01000000);
    line.setPosition(QPointF(0, 0));
    layout->endLayout();
    m_size = QSize(static_cast<int>(std::ceil(line.naturalTextWidth())), static_cast<int>(std::ceil(lineHeight(line))));
    m_layout = std::move(layout);
}

Qt::LayoutDirection TextLine::direction() const
{
    return m_text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
}

void TextLine::draw(QPainter &painter, const QRectF &area, Qt::Alignment align) const
{
    if (!m_layout)
        return;
    const QTextLine line = m_layout->lineAt(0);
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
    const bool clipped = !area.contains(bounds);
    if (clipped) {
        painter.save();
        painter.setClipRect(area, Qt::IntersectClip);
    }
    line.draw(&painter, QPointF(area.x() + across(line.horizontalAdvance()), area.y() + y));
    if (clipped)
        painter.restore();
}

Qt::Alignment alignmentOf(Align align)
{
    switch (align) {
    // AlignAbsolute keeps Qt from mirroring left and right in a right-to-left layout.
    case Align::Left: return Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter;
    case Align::Centre: return Qt::AlignCenter;
    case Align::Right: return Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;
    }
    return Qt::AlignCenter;
}

QFont fittingFont(QFont font, int windowWidth, const std::function<QSize(const QFont &)> &sizeOf)
{
    QSize size = sizeOf(font);
    while (size.width() > windowWidth && font.pixelSize() > 1) {
        // Rounding down takes at least one pixel off each round, so the loop ends: 20 pixels at a
        // width of 330 in a window of 300 become 18.
        font.setPixelSize(std::max(1, font.pixelSize() * windowWidth / size.width()));
        size = sizeOf(font);
    }
    return font;
}

QRect placedLine(QSize line, const QRect &designRect, Align anchor, int windowWidth)
{
    int x = designRect.left();
    switch (anchor) {
    case Align::Left: break;
    case Align::Centre: x = designRect.left() + (designRect.width() - line.width()) / 2; break;
    case Align::Right: x = designRect.left() + designRect.width() - line.width(); break;
    }
    if (windowWidth >= 0) {
        // The left edge is applied last and wins: a line of 120 in a window of 100 gets -20, then
        // 0, and overflows on the right.
        x = std::min(x, windowWidth - line.width());
        x = std::max(x, 0);
    }
    return {QPoint(x, designRect.top()), line};
}

} // namespace kelumo
