#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QFont>

namespace kelumo {

// The design's font: its family, what stands in for it where a machine
// lacks it, how much wider that sets a text, and its installation.

// The family the design names.
QString designFamily();

// The families that come closest to its text widths on free desktops, in
// this order.
QStringList freeSubstitutes();

// Makes the design's family, or the nearest one, available before the first
// text is laid out, as the platform finds it (Platform::fontSubstitutes).
void installDesignFonts();

// The faces every text is set in, in order: the design's Arabic font (or
// the nearest one on the machine), then a Latin face for the letters and
// signs the Arabic one lacks, so that they never come from whatever
// fallback the machine happens to have.
QStringList designFamilies();

// The font of every text, bold, in those faces. Sizes are given in points
// and set in pixels (points × 96 / 72, the twips' scale), narrowed so that
// texts take the design's widths.
QFont designFont(double points, double scale = 1.0);

// How much wider than the design's font the nearest available font sets
// the same text, on average.
double substituteWidthRatio();

} // namespace kelumo
