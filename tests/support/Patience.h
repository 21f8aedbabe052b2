#pragma once

namespace kelumo::testing {

// How long a test may still wait for the window system, in milliseconds:
// what is left until the deadline of the whole test program, so that the
// guards against a hang add up to less than CTest's limit for it and a wait
// that runs out fails with its own message instead of a timeout without one.
// The deadline is KELUMO_TEST_DEADLINE (milliseconds since the epoch, which
// x-session.sh sets from the limit it is given), else 90 s after the start.
int patience();

} // namespace kelumo::testing
