/*
 * Turns one deadline, fixed at the first call, into the milliseconds still left.
 */
#include "support/Patience.h"

#include <QtCore/QDateTime>

#include <algorithm>

namespace kelumo::testing {

namespace {

constexpr qint64 kWithoutDeadline = 90'000;

qint64 deadline()
{
    static const qint64 at = [] {
        bool given = false;
        // An unset or non-numeric variable leaves given false, which selects the 90 seconds.
        const qint64 named = qEnvironmentVariable("KELUMO_TEST_DEADLINE").toLongLong(&given);
        return given ? named : QDateTime::currentMSecsSinceEpoch() + kWithoutDeadline;
    }();
    return at;
}

} // namespace

int patience()
{
    // Past the deadline the difference is negative; zero is returned instead.
    return static_cast<int>(std::max<qint64>(0, deadline() - QDateTime::currentMSecsSinceEpoch()));
}

} // namespace kelumo::testing
