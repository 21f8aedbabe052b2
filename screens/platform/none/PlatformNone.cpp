#include "screens/platform/Platform.h"

#include <QtWidgets/QWidget>

// A system without a platform file of its own: whatever window system Qt
// opens, with none of its particular hints.

namespace kelumo {

void Platform::chooseWindowSystem()
{
    environmentScale();
}

void Platform::windowSystemOpened()
{
}

QString Platform::noWindowSystemLine()
{
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (platform.isEmpty())
        return QStringLiteral("Kelumo found no window system to open its windows on.");
    return QStringLiteral("Kelumo could not open its windows through the window system \"%1\".").arg(platform);
}

Qt::WindowFlags Platform::windowFlags()
{
    return Qt::Window | Qt::FramelessWindowHint | Qt::CustomizeWindowHint;
}

void Platform::keepOutOfTaskbar(QWidget &)
{
}

void Platform::watchForLoss(QWidget &, std::function<void()>)
{
}

bool Platform::repeatsHeldKey(KeyStroke, KeyStroke)
{
    return false;
}

QStringList Platform::fontSubstitutes(const QString &, const QStringList &freeSubstitutes)
{
    return freeSubstitutes;
}

bool Platform::announce(QWidget &, const QString &)
{
    return false;
}

} // namespace kelumo
