#include "screens/platform/Platform.h"

#include "screens/platform/BuiltInFonts.h"

#include <QtCore/QSettings>
#include <QtGui/QFontDatabase>
#include <QtWidgets/QWidget>

namespace kelumo {

namespace {

bool writesArabic(const QString &family)
{
    return QFontDatabase::families().contains(family)
        && QFontDatabase::writingSystems(family).contains(QFontDatabase::Arabic);
}

// Windows installs the design's family as a name of another font: the font
// substitutes in the registry say which.
QString systemSubstitute(const QString &family)
{
    const QSettings substitutes(
        QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes"),
        QSettings::NativeFormat);
    QString substitute = substitutes.value(family).toString();
    // An entry may name a character set after a comma: "Arial,178".
    substitute.truncate(substitute.indexOf(u',') < 0 ? substitute.size() : substitute.indexOf(u','));
    return substitute.trimmed();
}

} // namespace

void Platform::chooseWindowSystem()
{
    environmentScale();
    // Windows has one.
}

void Platform::windowSystemOpened()
{
}

QString Platform::noWindowSystemLine()
{
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != QLatin1String("windows"))
        return QStringLiteral("Kelumo could not open its windows through the window system \"%1\".").arg(platform);
    return QStringLiteral("Kelumo could not open its windows on this Windows desktop.");
}

Qt::WindowFlags Platform::windowFlags()
{
    // A tool window (WS_EX_TOOLWINDOW) has no taskbar button and no entry
    // in Alt+Tab's list of programs.
    return Qt::Window | Qt::Tool | Qt::FramelessWindowHint | Qt::CustomizeWindowHint;
}

void Platform::keepOutOfTaskbar(QWidget &)
{
    // The window flags already do it.
}

void Platform::watchForLoss(QWidget &, std::function<void()>)
{
    // Only the thread that made a window can destroy it on Windows; what
    // another program can do is ask it to close, which closeEvent handles.
}

bool Platform::repeatsHeldKey(KeyStroke, KeyStroke)
{
    // Windows sends a held key as presses alone, which Qt marks as repeats.
    return false;
}

QStringList Platform::fontSubstitutes(const QString &family, const QStringList &freeSubstitutes)
{
    if (writesArabic(family))
        return {};
    const QString substitute = systemSubstitute(family);
    if (!substitute.isEmpty() && writesArabic(substitute))
        return {substitute};
    // Neither: the fonts the program carries, the same as on free desktops.
    loadBuiltInFonts();
    return freeSubstitutes;
}

// Qt's bridge to UI Automation has no announcement of its own.
bool Platform::announce(QWidget &, const QString &)
{
    return false;
}

} // namespace kelumo
