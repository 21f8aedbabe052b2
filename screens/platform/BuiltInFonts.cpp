/*
 * Registers each font file in the resources with the application, in name order, and skips those
 * that cannot be opened or parsed.
 */
#include "screens/platform/BuiltInFonts.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QFontDatabase>

namespace kelumo {

QStringList loadBuiltInFonts()
{
    QStringList families;
    const QDir fonts(QStringLiteral(":/fonts"));
    for (const QString &name : fonts.entryList(QDir::Files, QDir::Name)) {
        QFile file(fonts.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const int id = QFontDatabase::addApplicationFontFromData(file.readAll());
        if (id >= 0)
            families += QFontDatabase::applicationFontFamilies(id);
    }
    // Two weights of one family report the same name twice; the first stays in place.
    families.removeDuplicates();
    return families;
}

} // namespace kelumo
