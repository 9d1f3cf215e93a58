/*
 * Appends to the two-row dwell list, values in row 0 and tags in row 1, and drops entries once
 * DWT_CAPACITY is reached.
 */
#include "shared/dwell_list.h"

#include "shared/traces.h"

namespace ivale {

int i_numdwt_segments = 1;

void dwtAppend(float value, float tag) {
    if (i_numdwt < DWT_CAPACITY) {
        f_dwtfile[0][i_numdwt] = value;
        f_dwtfile[1][i_numdwt] = tag;
        ++i_numdwt;
    }
}

void dwtChannelStart() {
    if (i_numdwt < DWT_CAPACITY) {
        dwtAppend(static_cast<float>(i_numdwt_segments), DWT_CHANNEL_START);
        ++i_numdwt_segments;
    }
}

void dwtSegmentEnd() {
    if (i_numdwt < DWT_CAPACITY) {
        // The end marker holds the current count but does not advance i_numdwt, so the next append
        // overwrites it.
        f_dwtfile[0][i_numdwt] = static_cast<float>(i_numdwt);
        f_dwtfile[1][i_numdwt] = DWT_SEGMENT_END;
    }
}

}  // namespace ivale
