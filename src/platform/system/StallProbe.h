#pragma once

// A measuring aid for slow cards: with KAVRIN_STALL_PROBE=<file> in the
// environment, a 100 ms timer on the main thread appends one line
// "<ms of the monotonic clock> <ms late>" to <file> whenever a tick comes more than
// 50 ms late, that is whenever the event loop was kept from turning. Without
// the variable nothing is started.
namespace StallProbe {
void startFromEnvironment();
}
