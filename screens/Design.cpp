#include "screens/Design.h"

#include <QtGui/QFontDatabase>

#include <algorithm>
#include <cmath>

namespace kelumo {

int twipsToPixels(int twips, double scale)
{
    return static_cast<int>(std::lround(twips * scale / kTwipsPerPixel));
}

QRect twipsToPixels(int left, int top, int width, int height, double scale)
{
    return QRect(twipsToPixels(left, scale), twipsToPixels(top, scale), twipsToPixels(width, scale),
                 twipsToPixels(height, scale));
}

QStringList designFamilies()
{
    return {QStringLiteral("Arabic Transparent"), QStringLiteral("Noto Sans")};
}

QFont designFont(double points, double scale)
{
    QFont font;
    font.setFamilies(designFamilies());
    font.setBold(true);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * 96.0 / 72.0 * scale / substituteWidthRatio()))));
    return font;
}

double substituteWidthRatio()
{
    // Measured against the widths of the design's captions. The face is
    // found in the font database as Qt's matching finds it, the design's
    // font first and then its substitutes in order, without loading it.
    static const double ratio = [] {
        const QString design = QStringLiteral("Arabic Transparent");
        QString family = design;
        if (!QFontDatabase::hasFamily(design)) {
            const QStringList substitutes = QFont::substitutes(design);
            const auto found = std::find_if(substitutes.begin(), substitutes.end(), &QFontDatabase::hasFamily);
            family = found != substitutes.end() ? *found : QString();
        }
        if (family.startsWith(QLatin1String("Noto Naskh Arabic"), Qt::CaseInsensitive))
            return 1.09;
        if (family.startsWith(QLatin1String("Noto Sans Arabic"), Qt::CaseInsensitive))
            return 1.24;
        if (family.compare(QLatin1String("DejaVu Sans"), Qt::CaseInsensitive) == 0)
            return 1.42;
        return 1.0;
    }();
    return ratio;
}

} // namespace kelumo
