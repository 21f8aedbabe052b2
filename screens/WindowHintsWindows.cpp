#include "screens/WindowHints.h"

#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtGui/QFont>
#include <QtGui/QFontDatabase>
#include <QtWidgets/QWidget>

namespace kelumo {

Qt::WindowFlags windowFlagsForScreens()
{
    // A tool window (WS_EX_TOOLWINDOW) has no taskbar button and no entry
    // in Alt+Tab's list of programs.
    return Qt::Window | Qt::Tool | Qt::FramelessWindowHint | Qt::CustomizeWindowHint;
}

void keepOutOfTaskbar(QWidget &)
{
    // The window flags already do it.
}

void watchForLoss(QWidget &, std::function<void()>)
{
    // Only the thread that made a window can destroy it on Windows; what
    // another program can do is ask it to close, which closeEvent handles.
}

namespace {

const QString kDesignFamily = QStringLiteral("Arabic Transparent");

bool writesArabic(const QString &family)
{
    return QFontDatabase::families().contains(family)
        && QFontDatabase::writingSystems(family).contains(QFontDatabase::Arabic);
}

// Windows installs "Arabic Transparent" as a name of another font: the
// font substitutes in the registry say which.
QString systemSubstitute()
{
    const QSettings substitutes(
        QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes"),
        QSettings::NativeFormat);
    QString family = substitutes.value(kDesignFamily).toString();
    // An entry may name a character set after a comma: "Arial,178".
    family.truncate(family.indexOf(u',') < 0 ? family.size() : family.indexOf(u','));
    return family.trimmed();
}

bool addBundledFont(const QString &resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return QFontDatabase::addApplicationFontFromData(file.readAll()) >= 0;
}

} // namespace

void installPlatformFonts()
{
    if (writesArabic(kDesignFamily))
        return;
    const QString substitute = systemSubstitute();
    if (!substitute.isEmpty() && writesArabic(substitute)) {
        QFont::removeSubstitutions(kDesignFamily);
        QFont::insertSubstitution(kDesignFamily, substitute);
        return;
    }
    // Neither: the fonts the program carries, the same as on free desktops.
    addBundledFont(QStringLiteral(":/fonts/NotoNaskhArabicUI-Bold.ttf"));
    addBundledFont(QStringLiteral(":/fonts/NotoSans-Bold.ttf"));
    QFont::removeSubstitutions(kDesignFamily);
    QFont::insertSubstitutions(kDesignFamily, {QStringLiteral("Noto Naskh Arabic UI"), QStringLiteral("Noto Sans")});
}

} // namespace kelumo
