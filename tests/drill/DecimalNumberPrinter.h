#pragma once

#include "drill/DecimalNumber.h"

#include <ostream>

namespace kelumo {

// Lets failing checks show a value as its text and its fields.
inline void PrintTo(const DecimalNumber &number, std::ostream *os)
{
    *os << number.toText() << " (units " << number.units() << ", scale " << unsigned{number.scale()} << ')';
}

} // namespace kelumo
