// The program's dwell-time list (f_dwtfile, i_numdwt): channel start and
// segment end markers and entries, as the Monte Carlo run and the dwell-file
// import write them.
#pragma once

#include "engine/montecarlo.h"

namespace ivale {

extern int i_numdwt_segments;  // value of the next channel start marker

// Dwell-time list: entries go in while there is room (DWT_CAPACITY).
void dwtAppend(float value, float tag);
// Channel start marker (value i_numdwt_segments, which then grows by 1).
void dwtChannelStart();
// End marker after the last channel of a segment (not counted).
void dwtSegmentEnd();

}  // namespace ivale
