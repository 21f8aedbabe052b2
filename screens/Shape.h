#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

namespace kelumo {

// An oval with an opaque fill and an optional solid border, drawn beneath
// the labels. It takes no clicks.
class Shape : public QWidget
{
    Q_OBJECT

public:
    Shape(QColor fill, QColor border, int borderWidth, QWidget *parent);

    QColor fill() const { return m_fill; }
    QColor border() const { return m_border; }
    int borderWidth() const { return m_borderWidth; }
    void setBorderWidth(int width)
    {
        m_borderWidth = width;
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
    QColor m_border;
    int m_borderWidth;
};

} // namespace kelumo
