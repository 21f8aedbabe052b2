#pragma once

#include <QtCore/QStringList>

namespace kelumo {

// Loads the fonts the build puts into the program (under :/fonts/, see
// kelumo_build_in_design_fonts), for platforms whose machines may lack the
// design's font and its free substitutes; returns their families.
QStringList loadBuiltInFonts();

} // namespace kelumo
