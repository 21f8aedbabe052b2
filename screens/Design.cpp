/*
 * Converts design twips to the nearest whole pixel, so 100 twips at scale 1 become 7.
 */
#include "screens/Design.h"

#include <cmath>

namespace kelumo {

int twipsToPixels(int twips, double scale)
{
    return static_cast<int>(std::lround(twips * scale / kTwipsPerPixel));
}

// Each value is rounded separately, so the right edge can be a pixel off.
QRect twipsToPixels(int left, int top, int width, int height, double scale)
{
    return QRect(twipsToPixels(left, scale), twipsToPixels(top, scale), twipsToPixels(width, scale),
                 twipsToPixels(height, scale));
}

} // namespace kelumo
