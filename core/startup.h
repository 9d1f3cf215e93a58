// Program start-up: brings the shared state into its start condition, starts
// the panel run time, loads and formats every panel and reads the default
// parameter file.
#pragma once

namespace ivale {

// Start-up steps 1 to 12: seeds the random generators from the clock, clears
// the dose-response and wave-average stores and the output trace, allocates
// the 1-based matrices and run vectors (once per process; a later call only
// clears them again), and sets the default constraint records, fit-limit
// tables and current-voltage table.
void initSharedState();

}  // namespace ivale
