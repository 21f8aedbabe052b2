#include "screens/DesignFont.h"

#include "screens/platform/Platform.h"

#include <QtGui/QFontDatabase>

#include <algorithm>
#include <cmath>

namespace kelumo {

QString designFamily()
{
    return QStringLiteral("Arabic Transparent");
}

QStringList freeSubstitutes()
{
    return {QStringLiteral("Noto Naskh Arabic UI"), QStringLiteral("Noto Naskh Arabic"),
            QStringLiteral("Noto Sans Arabic"), QStringLiteral("DejaVu Sans")};
}

void installDesignFonts()
{
    const QString family = designFamily();
    const QStringList substitutes = Platform::fontSubstitutes(family, freeSubstitutes());
    // Cleared first, since inserting adds to the existing list and earlier entries would keep
    // their precedence.
    QFont::removeSubstitutions(family);
    if (!substitutes.isEmpty())
        QFont::insertSubstitutions(family, substitutes);
}

QStringList designFamilies()
{
    return {designFamily(), QStringLiteral("Noto Sans")};
}

QFont designFont(double points, double scale)
{
    QFont font;
    font.setFamilies(designFamilies());
    font.setBold(true);
    // At scale 1, 24 points are 32 pixels, and a ratio of 1.24 brings them to 26. The lower bound
    // of 1 is there because Qt rejects pixel sizes of zero or less.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * 96.0 / 72.0 * scale / substituteWidthRatio()))));
    return font;
}

double substituteWidthRatio()
{
    // Measured against the widths of the design's captions. The face is
    // found in the font database as Qt's matching finds it, the design's
    // font first and then its substitutes in order, without loading it.
    static const double ratio = [] {
        const QString design = designFamily();
        QString family = design;
        if (!QFontDatabase::hasFamily(design)) {
            const QStringList substitutes = QFont::substitutes(design);
            const auto found = std::find_if(substitutes.begin(), substitutes.end(), &QFontDatabase::hasFamily);
            // With no substitute installed the name stays empty and matches no row below.
            family = found != substitutes.end() ? *found : QString();
        }
        const struct
        {
            const char *family;
            double ratio;
        } widths[] = {{"Noto Naskh Arabic", 1.09}, {"Noto Sans Arabic", 1.24}, {"DejaVu Sans", 1.42}};
        for (const auto &width : widths) {
            // Matching by prefix lets "Noto Naskh Arabic UI" share the row of "Noto Naskh Arabic".
            if (family.startsWith(QLatin1String(width.family), Qt::CaseInsensitive))
                return width.ratio;
        }
        return 1.0;
    }();
    return ratio;
}

} // namespace kelumo
