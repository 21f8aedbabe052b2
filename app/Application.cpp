#include "app/Application.h"

#include "screens/Accessibility.h"
#include "screens/DesignFont.h"
#include "screens/platform/Platform.h"

#include <QtCore/QLibraryInfo>
#include <QtCore/QTranslator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyleFactory>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace kelumo {

namespace {

// Qt's messages held back while the window system opens: on a good start
// they are passed on to Qt's handler; if it fails, Qt's reason follows the
// program's own line. Qt's reader thread of the X connection logs too.
struct HeldMessage
{
    QtMsgType type;
    QByteArray category;
    QString text;
};

QtMessageHandler qtHandler = nullptr;
std::mutex heldLock;
std::vector<HeldMessage> heldMessages;
bool opened = false;

// Asked to see how Qt looks for its plugins and what it logs: all of it.
bool everythingAsked()
{
    return qEnvironmentVariableIsSet("QT_DEBUG_PLUGINS") || qEnvironmentVariableIsSet("QT_LOGGING_RULES");
}

void printToStandardError(QtMsgType type, const char *category, const QString &text)
{
    const QMessageLogContext context(nullptr, 0, nullptr, category);
    std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, text).toLocal8Bit().constData());
}

void startUpHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    std::unique_lock lock(heldLock);
    if (opened) {
        // A message that came while the handlers were being swapped.
        lock.unlock();
        qtHandler(type, context, text);
        return;
    }
    if (type != QtFatalMsg) {
        heldMessages.push_back({type, context.category, text});
        return;
    }
    // Qt ends the program after a fatal message; here that can only be the
    // window system failing to open.
    std::fprintf(stderr, "%s\n", Platform::noWindowSystemLine().toLocal8Bit().constData());
    const bool everything = everythingAsked();
    for (const HeldMessage &message : heldMessages) {
        if (everything || message.category.startsWith("qt.qpa."))
            printToStandardError(message.type, message.category.constData(), message.text);
    }
    printToStandardError(type, context.category, text);
    std::fflush(stderr);
    std::_Exit(1);
}

void installQtTexts(QApplication &application)
{
    // Qt's own texts (the answer box's menu, its shortcuts' names) in
    // Arabic: the catalogue built into the program where it carries one,
    // else Qt's installed one.
    auto *translator = new QTranslator(&application);
    for (const QString &folder : {QStringLiteral(":/translations"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)}) {
        if (translator->load(QStringLiteral("qtbase_ar"), folder)) {
            QApplication::installTranslator(translator);
            return;
        }
    }
    delete translator;
}

} // namespace

void chooseWindowSystem()
{
    Platform::chooseWindowSystem();
    qtHandler = qInstallMessageHandler(startUpHandler);
}

void windowSystemOpened()
{
    Platform::windowSystemOpened();
    std::vector<HeldMessage> held;
    {
        const std::lock_guard lock(heldLock);
        qInstallMessageHandler(qtHandler);
        opened = true;
        held.swap(heldMessages);
    }
    for (const HeldMessage &message : held) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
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

    installQtTexts(application);
    installAccessibility();
}

} // namespace kelumo
