#include "app/Application.h"

#include "screens/Accessibility.h"
#include "screens/DesignFont.h"
#include "screens/platform/Platform.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QStyleFactory>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace kelumo {

namespace {

// A message of Qt's held back while the window system opens.
struct HeldMessage
{
    QtMsgType type;
    QByteArray category;
    QString text;
};

QtMessageHandler qtHandler = nullptr;
std::vector<HeldMessage> heldMessages;

void startUpHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // Qt ends the program after a fatal message; here that can only be the
    // window system failing to open.
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", Platform::noWindowSystemLine().toLocal8Bit().constData());
        std::fflush(stderr);
        std::_Exit(1);
    }
    heldMessages.push_back({type, context.category, text});
}

} // namespace

void chooseWindowSystem()
{
    Platform::chooseWindowSystem();
    qtHandler = qInstallMessageHandler(startUpHandler);
}

void windowSystemOpened()
{
    qInstallMessageHandler(qtHandler);
    for (const HeldMessage &message : heldMessages) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
    heldMessages.clear();
    heldMessages.shrink_to_fit();
}

void setUpApplication(QApplication &application)
{
    QApplication::setApplicationName(QStringLiteral("Kelumo"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kelumo"));
    QApplication::setApplicationVersion(QStringLiteral(KELUMO_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("kelumo"));
    application.setQuitOnLastWindowClosed(false);
    // A steady cursor in the answer box: a blinking one would wake the
    // program twice a second while it waits for the pupil.
    QApplication::setCursorFlashTime(0);

    // Button colours and borders look the same on every desktop.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);

    installDesignFonts();

    installAccessibility();
}

} // namespace kelumo
