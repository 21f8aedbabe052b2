// The floor for Kelumo's start-up and memory: the smallest Qt Widgets
// program that draws what Kelumo's splash screen shows, a frameless
// 418 × 458 window with the splash's twelve texts in their faces, sizes,
// colours and places and its black panel, painted with QPainter in one
// widget. What Kelumo takes beyond it is the program's own cost: its
// widgets, its screens, its start-up.

#include "screens/DesignFont.h"
#include "screens/Form1.h"
#include "screens/platform/Platform.h"

#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace {

class Splash final : public QWidget
{
public:
    Splash() : QWidget(nullptr, kelumo::Platform::windowFlags())
    {
        const kelumo::WindowDesign &design = kelumo::Form1::windowDesign();
        setWindowTitle(QStringLiteral("Kelumo floor"));
        setFixedSize(kelumo::twipsToPixels(design.width), kelumo::twipsToPixels(design.height));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor::fromRgb(kelumo::Form1::windowDesign().background));
        for (const kelumo::Control &control : kelumo::Form1::controls()) {
            const QRect place =
                kelumo::twipsToPixels(control.left, control.top, control.width, control.height);
            if (control.kind == kelumo::Kind::Panel) {
                painter.fillRect(place, QColor::fromRgb(control.colour));
                continue;
            }
            painter.setFont(kelumo::designFont(control.points));
            painter.setPen(QColor::fromRgb(control.colour));
            painter.setLayoutDirection(control.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
            const Qt::Alignment across = control.align == kelumo::Align::Centre ? Qt::AlignHCenter
                                         : control.align == kelumo::Align::Right ? Qt::AlignRight
                                                                                 : Qt::AlignLeft;
            const int flags = static_cast<int>((across | Qt::AlignTop | Qt::AlignAbsolute).toInt())
                              | Qt::TextDontClip;
            painter.drawText(place, flags, QString::fromUtf8(control.caption));
        }
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // The program's fonts, installed as the program installs them.
    kelumo::installDesignFonts();

    Splash window;
    QRect frame(QPoint(), window.size());
    frame.moveCenter(window.screen()->availableGeometry().center());
    window.move(frame.topLeft());
    window.show();
    return application.exec();
}
