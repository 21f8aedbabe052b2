#include "app/Application.h"

#include "screens/Accessibility.h"
#include "screens/WindowHints.h"

#include <QtCore/QLibraryInfo>
#include <QtCore/QTranslator>
#include <QtGui/QFont>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyleFactory>

#include <cstdio>
#include <cstdlib>
#include <string>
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

std::string noDesktopLine()
{
    std::string line = "Kelumo needs a graphical desktop (X11, or Wayland with XWayland)";
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        line += ", and no display was given (DISPLAY is not set)";
    else
        line += " and could not open the display \"" + display.toStdString() + '"';
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "xcb")
        line += " through the window system \"" + platform.toStdString() + '"';
    return line + '.';
}

void startUpHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // Qt ends the program after a fatal message; here that can only be the
    // window system failing to open.
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", noDesktopLine().c_str());
        std::fflush(stderr);
        std::_Exit(1);
    }
    heldMessages.push_back({type, context.category, text});
}

} // namespace

void chooseWindowSystem()
{
#if defined(Q_OS_LINUX)
    // Qt would try Wayland first on a Wayland session, with a warning for
    // each failed try when there is no Wayland display of its own.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
#endif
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

    // The design's font is not on free desktops; these come closest to its
    // text widths, in this order.
    QFont::insertSubstitutions(QStringLiteral("Arabic Transparent"),
                               {QStringLiteral("Noto Naskh Arabic UI"), QStringLiteral("Noto Naskh Arabic"),
                                QStringLiteral("Noto Sans Arabic"), QStringLiteral("DejaVu Sans")});
    installPlatformFonts();

    installQtTexts(application);
    installAccessibility();
}

bool installQtTexts(QApplication &application)
{
    // Qt's own texts (the answer box's menu, its shortcuts' names) in
    // Arabic: the catalogue built into the program where it carries one,
    // else Qt's installed one.
    auto *translator = new QTranslator(&application);
    for (const QString &folder : {QStringLiteral(":/translations"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)}) {
        if (translator->load(QStringLiteral("qtbase_ar"), folder))
            return QApplication::installTranslator(translator);
    }
    delete translator;
    return false;
}

} // namespace kelumo
