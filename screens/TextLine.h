#pragma once

#include "screens/Design.h"

#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QFont>

#include <functional>
#include <memory>

class QPainter;
class QTextLayout;

namespace kelumo {

// A plain line of text laid out once in its font, as a label shows it: in
// the direction of its text, on one line that never wraps, its glyphs kept
// to draw it as often as needed. No text, or a text with line breaks or
// tabs, is not laid out: isLaidOut() is false, and it has no size and
// draws nothing.
class TextLine
{
public:
    TextLine() = default;
    TextLine(const QString &text, const QFont &font);

    const QString &text() const { return m_text; }
    const QFont &font() const { return m_font; }
    bool isLaidOut() const { return m_layout != nullptr; }
    // The line without margins: its ink's advance by its ascent and descent.
    QSize size() const { return m_size; }
    Qt::LayoutDirection direction() const;

    // Draws the line in area, aligned in it by align, a visual alignment
    // (left and right already chosen for the text's direction), in the
    // painter's pen; clipped to area where it does not fit.
    void draw(QPainter &painter, const QRectF &area, Qt::Alignment align) const;

private:
    QString m_text;
    QFont m_font;
    QSize m_size;
    std::shared_ptr<const QTextLayout> m_layout;
};

// How a label of the design aligns its text in itself.
Qt::Alignment alignmentOf(Align align);

// The font that fits a line into a window of the given width: the line's
// own font where it fits, else one set smaller, step by step, until it
// fits or is one pixel high. sizeOf gives the line's size in a font; its
// last call is for the font returned, so a caller that lays the line out
// in it keeps the line it will show.
QFont fittingFont(QFont font, int windowWidth, const std::function<QSize(const QFont &)> &sizeOf);

// Where a line of the given size stands for its design rectangle: at the
// design's top, its anchor kept (the centre line of a centred label, the
// right edge of a right-aligned one, the left edge of a left-aligned one),
// and moved back inside a window of the given width where it would leave
// it (no window: a negative width).
QRect placedLine(QSize line, const QRect &designRect, Align anchor, int windowWidth);

} // namespace kelumo
