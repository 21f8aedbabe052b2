#pragma once

#include "screens/Design.h"
#include "screens/TextLine.h"

#include <QtWidgets/QLabel>

namespace kelumo {

// A transparent label that sizes itself to its text on one line and keeps
// its design anchor when the text changes: the centre line of a centred
// label, the right edge of a right-aligned one, the left edge of a
// left-aligned one. It never leaves its window.
class Label : public QLabel
{
    Q_OBJECT

public:
    Label(const Control &design, double scale, QWidget *parent);
    ~Label() override;

    void setCaption(const QString &text);
    QRect designRect() const { return m_designRect; }

    // Places and sizes the label for another scale of its design.
    void setScale(const Control &design, double scale);

    void fitToText();

    // Sets the text smaller than the design's font, by a factor up to 1.
    void setFontScale(double factor);

signals:
    void captionChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

    // Whether the label is drawn in its colours swapped: the background in
    // its text's colour, the text in the window's.
    virtual bool marked() const { return false; }

private:
    QSize lineSize() const;

    // The line laid out once, kept to size the label and to paint it; not
    // laid out for a text that QLabel lays out otherwise (line breaks, tabs).
    mutable TextLine m_line;
    mutable QSize m_lineSize;
    QRect m_designRect;
    Align m_anchor;
    int m_designPixelSize = 0;
    double m_fontScale = 1.0;
};

// A label that reports clicks on its text. A double click is one click: the
// second press of it does nothing. The keyboard reaches it by Tab, never a
// click; its screen acts on it by Enter and Space. While it has the focus
// and the pupil is using the keyboard, it shows the focus in its colours
// swapped.
class ClickableLabel : public Label
{
    Q_OBJECT

public:
    ClickableLabel(const Control &design, double scale, QWidget *parent);

    // What a click on the label does, for the mouse and for assistive technology.
    void activate() { emit clicked(); }

signals:
    void clicked();

protected:
    bool marked() const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    bool m_pressed = false;
};

} // namespace kelumo
