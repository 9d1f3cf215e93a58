// Two-dimensional dwell histograms (see dwell_histograms_2d.h).
#include "singlechannel/dwell_histograms_2d.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "files/dwell_files.h"
#include "files/dwell_histograms_2d.h"
#include "shared/io_error.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "shared/panels.h"
#include "shared/sim_settings.h"

namespace ivale {

// Counts of open dwells: row p is the bin of the time from the segment's start to the dwell's end,
// and column q is the bin of its duration. chistogram does the same for closed dwells.
// fill2dHistograms adds to them, and its reset empties them.
float ohistogram[DDD_TIME_BINS][DDD_DURATION_BINS];
float chistogram[DDD_TIME_BINS][DDD_DURATION_BINS];
int i_totopens = 0, i_totcloses = 0;
// After a logarithmic fill, these hold log10 values, as do the open and closed starts, stops and
// widths below: tstart 0.01 becomes -2 and max_activation 10000 becomes 4. DDDdwtout writes them
// as they stand, and the next fill reads the panel again.
float tstart = 0.01f, tbin = 0.2f, max_activation = 10000.0f;
int i_numtimebins = 20;
float o_istart = 0.1f, o_istop = 1000.0f, o_ibin = 0.05f;
int i_numobins = 20;
float c_istart = 0.1f, c_istop = 1000.0f, c_ibin = 0.05f;
int i_numcbins = 20;

namespace {

// The bin widths the panel shows: on the axes the user set, and on the
// logarithmic axes (0 when the histograms are linear).
struct BinWidthsShown {
    // Every fill sets the linear widths; the log ones stay 0 unless LOGLIN is set.
    float time = 0.0f, open = 0.0f, closed = 0.0f;
    float logTime = 0.0f, logOpen = 0.0f, logClosed = 0.0f;
} binWidthsShown;

}  // namespace

// ---------------------------------------------------------------- 2-D histograms
namespace {

// Bin p with start + p w < value <= start + (p + 1) w, or -1 when none of
// 0..bins - 1 holds it.
int upperClosedBin(float value, float start, float width, int bins) {
    // A width that is not above 0 (including NaN) gives no bin, and so does an infinite or NaN
    // value, such as log10 of a zero time.
    if (!(width > 0.0f) || !std::isfinite(value)) return -1;
    // The estimate is ceil((value - start) / width) - 1, and the loops then correct float
    // rounding. For example, start 0, width 0.5 and value 1.0 give 2 - 1 = 1; 0.5 < 1.0 <= 1.0
    // holds, so the bin is 1. A value equal to start gives -1.
    const double estimate = std::clamp(std::ceil((static_cast<double>(value) - start) / width) - 1.0, -1.0,
                                       static_cast<double>(bins));
    int p = static_cast<int>(estimate);
    while (p >= 0 && !(start + static_cast<float>(p) * width < value)) --p;
    while (p < bins && !(value <= start + static_cast<float>(p + 1) * width)) ++p;
    // The final test rejects a value that fits no bin, whether above the last bin or at or below
    // start.
    if (p < 0 || p >= bins) return -1;
    if (!(start + static_cast<float>(p) * width < value && value <= start + static_cast<float>(p + 1) * width))
        return -1;
    return p;
}

}  // namespace

// Adds each store fill2dHistograms writes: both histograms, their totals, the axis settings, the
// bin counts and the widths shown.
void addHistograms2dTo(StateImage& image) {
    // Kept as far as their last count: the rest of them is 0.
    image.addSamples(&ohistogram[0][0], std::size_t(DDD_TIME_BINS) * DDD_DURATION_BINS);
    image.addSamples(&chistogram[0][0], std::size_t(DDD_TIME_BINS) * DDD_DURATION_BINS);
    image.add(i_totopens);
    image.add(i_totcloses);
    for (float* v : {&tstart, &tbin, &max_activation, &o_istart, &o_istop, &o_ibin, &c_istart, &c_istop, &c_ibin})
        image.add(*v);
    for (int* v : {&i_numtimebins, &i_numobins, &i_numcbins}) image.add(*v);
    image.add(binWidthsShown);
}

int fill2dHistograms(const std::vector<DwtSegment>& segments, int reset) {
    const int h = panelHandleSC;
    ui::getCtrlVal(h, SC_TSTART, tstart);
    ui::getCtrlVal(h, SC_MAXACT, max_activation);
    ui::getCtrlVal(h, SC_NUMTIMEBINS, i_numtimebins);
    ui::getCtrlVal(h, SC_OSTART, o_istart);
    ui::getCtrlVal(h, SC_CSTART, c_istart);
    ui::getCtrlVal(h, SC_OSTOP, o_istop);
    ui::getCtrlVal(h, SC_CSTOP, c_istop);
    ui::getCtrlVal(h, SC_NUMOBINS, i_numobins);
    ui::getCtrlVal(h, SC_NUMCBINS, i_numcbins);
    // Time rows run 0..i_numtimebins, with the extra row catching the end, so the count stops at
    // DDD_TIME_BINS - 1 to keep that row inside the array.
    i_numtimebins = std::clamp(i_numtimebins, 1, DDD_TIME_BINS - 1);
    i_numobins = std::clamp(i_numobins, 1, DDD_DURATION_BINS);
    i_numcbins = std::clamp(i_numcbins, 1, DDD_DURATION_BINS);
    // This is checked before the reset, so a refused layout leaves the histograms and totals as
    // they were.
    if (LOGLIN && !(tstart > 0.0f && max_activation > 0.0f && o_istart > 0.0f && o_istop > 0.0f &&
                    c_istart > 0.0f && c_istop > 0.0f)) {
        ui::messagePopup("! Error", "Logarithmic 2-D histograms need starts and ends above 0 ms.");
        return -1;
    }
    if (reset) {
        std::memset(ohistogram, 0, sizeof ohistogram);
        std::memset(chistogram, 0, sizeof chistogram);
        i_totopens = i_totcloses = 0;
    }
    // Linear widths come first. For example, 10000 ms over 20 bins gives tbin 500, and (1000 -
    // 0.1) / 20 gives o_ibin 49.995; the time bins start at tstart.
    tbin = max_activation / static_cast<float>(i_numtimebins);
    o_ibin = (o_istop - o_istart) / static_cast<float>(i_numobins);
    c_ibin = (c_istop - c_istart) / static_cast<float>(i_numcbins);
    binWidthsShown = BinWidthsShown{tbin, o_ibin, c_ibin};
    // In log mode the bounds become log10 and the widths are recomputed: with the defaults, tbin =
    // (4 - (-2)) / 20 = 0.3 and o_ibin = (3 - (-1)) / 20 = 0.2.
    if (LOGLIN) {
        max_activation = std::log10(max_activation);
        tstart = std::log10(tstart);
        o_istop = std::log10(o_istop);
        o_istart = std::log10(o_istart);
        c_istop = std::log10(c_istop);
        c_istart = std::log10(c_istart);
        tbin = (max_activation - tstart) / static_cast<float>(i_numtimebins);
        o_ibin = (o_istop - o_istart) / static_cast<float>(i_numobins);
        c_ibin = (c_istop - c_istart) / static_cast<float>(i_numcbins);
        binWidthsShown.logTime = tbin;
        binWidthsShown.logOpen = o_ibin;
        binWidthsShown.logClosed = c_ibin;
    }
    for (const DwtSegment& seg : segments) {
        // T is the time from the segment's start to the end of the current dwell. Dwells of
        // negative class still add to it but are not counted.
        float T = 0.0f;
        for (const DwtDwell& dw : seg.dwells) {
            T += dw.duration;
            if (dw.cls < 0) continue;
            const float t = LOGLIN ? std::log10(T) : T;
            const float d = LOGLIN ? std::log10(dw.duration) : dw.duration;
            // A class above 0 is open; class 0 is closed.
            const bool open = dw.cls > 0;
            // Time bins 0..i_numtimebins (the last one catches the end).
            const int p = upperClosedBin(t, tstart, tbin, i_numtimebins + 1);
            const int q = open ? upperClosedBin(d, o_istart, o_ibin, i_numobins)
                               : upperClosedBin(d, c_istart, c_ibin, i_numcbins);
            // A dwell outside either axis is left out of both the histograms and the totals.
            if (p < 0 || q < 0) continue;
            if (open) {
                ohistogram[p][q] += 1.0f;
                ++i_totopens;
            } else {
                chistogram[p][q] += 1.0f;
                ++i_totcloses;
            }
        }
    }
    return 0;
}

void show2dHistograms() {
    const int h = panelHandleSC;
    const BinWidthsShown& w = binWidthsShown;
    ui::setCtrlVal(h, SC_TBIN, w.time);
    ui::setCtrlVal(h, SC_OBIN, w.open);
    ui::setCtrlVal(h, SC_CBIN, w.closed);
    ui::setCtrlVal(h, SC_LOGTBIN, w.logTime);
    ui::setCtrlVal(h, SC_LOGOBIN, w.logOpen);
    ui::setCtrlVal(h, SC_LOGCBIN, w.logClosed);
    ui::setCtrlVal(h, SC_TOTCLOSES, i_totcloses);
    ui::setCtrlVal(h, SC_TOTOPENS, i_totopens);
}

// A read failure, which showReadResult reports, or a refused layout returns -1 before anything is
// shown.
int DDDdwtfile(const char* path, int reset) {
    std::vector<DwtSegment> segments;
    if (!showReadResult(readDwtSegments(path ? path : "", segments))) return -1;
    if (fill2dHistograms(segments, reset) != 0) return -1;
    show2dHistograms();
    return 0;
}

// Writes the axes as the last fill left them, log10 values included, with LOGLIN telling which
// scale they use.
int DDDdwtout(const char* name) {
    const Histogram2dTimeBins time{tstart, tbin, std::clamp(i_numtimebins, 0, DDD_TIME_BINS - 1), LOGLIN != 0};
    const std::vector<Histogram2dExport> histograms = {
        {"o3d", "time,duration,#open\n", &ohistogram[0][0], DDD_DURATION_BINS, o_istart, o_ibin,
         std::clamp(i_numobins, 0, DDD_DURATION_BINS)},
        {"c3d", "time,duration,#shut\n", &chistogram[0][0], DDD_DURATION_BINS, c_istart, c_ibin,
         std::clamp(i_numcbins, 0, DDD_DURATION_BINS)}};
    // Stops at the first result that fails, so later results are not reported.
    for (const WriteResult& r : writeHistograms2d(name, time, histograms))
        if (!showExportResult(r)) return -1;
    return 0;
}

}  // namespace ivale
