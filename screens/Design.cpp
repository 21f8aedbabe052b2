#include "screens/Design.h"

#include <QtGui/QFontInfo>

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
    // Measured against the widths of the design's captions.
    static const double ratio = [] {
        QFont font(QStringLiteral("Arabic Transparent"));
        font.setBold(true);
        const QString family = QFontInfo(font).family();
        if (family.startsWith(QLatin1String("Noto Naskh Arabic")))
            return 1.09;
        if (family.startsWith(QLatin1String("Noto Sans Arabic")))
            return 1.24;
        if (family == QLatin1String("DejaVu Sans"))
            return 1.42;
        return 1.0;
    }();
    return ratio;
}

} // namespace kelumo
