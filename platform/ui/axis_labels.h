// Tick labels of a graph axis: one number format for the whole axis, chosen
// so that every tick reads differently whatever the range.
#pragma once

#include <string>
#include <vector>

namespace ivale::ui {

// Labels for the ticks (in the units shown, ascending), in the digits a
// person reads. Values between 1e-3 and 1e6 in magnitude are written
// plainly; smaller and larger ones in engineering notation with the exponent
// of the smallest tick that is not zero, so that no tick reads below 1
// before its exponent ("2.5e-12", "250e-6", not "0.25e6"), except that ticks
// from 1 to below 1e7 are written plainly ("250000"). Either way as many
// digits as the tick spacing needs are shown, no more ("10", "-0.0575", not
// "10.000000"), more only while two ticks would read the same or a label
// would read further than a tenth of the tick spacing from its tick. A tick
// that is zero within rounding reads as zero ("0" in engineering notation),
// never "-0".
std::vector<std::string> axisTickLabels(const std::vector<double>& ticks);

}  // namespace ivale::ui
