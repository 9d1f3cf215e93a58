// Rubber-band zoom of the analysis graph along its time and amplitude strips.
#pragma once

namespace ivale {

// Zoom the graph's x axis (y axis) to the band last drawn on the time
// (amplitude) strip. ZoomInX returns 0 when the band covers fewer than 10
// samples (the box values stay written, the axes alone) and 1 when it zoomed;
// ZoomInY returns 1.
int ZoomInX();
int ZoomInY();

}  // namespace ivale
