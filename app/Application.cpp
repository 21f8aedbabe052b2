#include "app/Application.h"

#include "screens/Accessibility.h"
#include "screens/WindowHints.h"

#include <QtGui/QFont>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyleFactory>

namespace kelumo {

void chooseWindowSystem()
{
#if defined(Q_OS_LINUX)
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
#endif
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

    installAccessibility();
}

} // namespace kelumo
