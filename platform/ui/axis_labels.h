// Tick labels of a graph axis: one number format for the whole axis, chosen
// so that every tick reads differently whatever the range.
#pragma once

#include <string>
#include <vector>

namespace ivale::ui {

// Labels for the ticks (in the units shown, ascending). Values between 1e-3
// and 1e6 in magnitude are written plainly with at least `precision` digits
// after the point; smaller and larger ones in engineering notation with the
// exponent of the largest tick ("2.5e-12"). Either way as many digits as the
// tick spacing needs are shown, more while two ticks would read the same or
// a label would read further than a tenth of the tick spacing from its tick.
// A tick that is zero within rounding reads as zero ("0" in engineering
// notation), never "-0".
std::vector<std::string> axisTickLabels(const std::vector<double>& ticks, int precision);

}  // namespace ivale::ui
