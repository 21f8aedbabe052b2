// The floor for Kelumo's start-up and memory: the smallest Qt Widgets
// program that opens a window like Kelumo's splash screen, a frameless
// 418 × 458 window with one line of Arabic text in the same font.

#include "screens/DesignFont.h"
#include "screens/platform/Platform.h"

#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // The program's fonts, installed as the program installs them.
    kelumo::installDesignFonts();

    // The program's own window flags: on Windows a tool window, which Wine
    // maps and wakes differently from a normal one.
    QWidget window(nullptr, kelumo::Platform::windowFlags());
    window.setWindowTitle(QStringLiteral("Kelumo floor"));
    window.setFixedSize(418, 458);
    QPalette colours = window.palette();
    colours.setColor(QPalette::Window, QColor(0x40, 0x00, 0x00));
    window.setPalette(colours);
    window.setAutoFillBackground(true);

    QLabel line(QString::fromUtf8("للصف السادس الابتدائي"), &window);
    QFont font(kelumo::designFamily());
    font.setBold(true);
    font.setPixelSize(34);
    line.setFont(font);
    line.setAlignment(Qt::AlignCenter);
    line.setGeometry(0, 128, 418, 43);

    QRect frame(QPoint(), window.size());
    frame.moveCenter(window.screen()->availableGeometry().center());
    window.move(frame.topLeft());
    window.show();
    return application.exec();
}
