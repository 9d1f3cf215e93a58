// Main-panel setting callbacks: what depends on the sample interval and the
// record length.
#pragma once

namespace ivale {

// Digits after the point of the time axes for a sweep of length samples at
// interval ms: 2 below 10 ms, 1 below 100 ms, else 0. The sweep is formed
// from the interval as held (single precision), so 1000 samples of 0.01 ms
// lie just below 10 ms.
int sweepAxisPrecision(float interval, int length);
// Sets that precision on the main graph and the analysis graph.
void showSweepAxisPrecision();

}  // namespace ivale
