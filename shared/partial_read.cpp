// The partial-read panel. See partial_read.h.
//
// A sample position counts samples of one channel from the start of the
// record, whatever the skip factor. N, the samples per channel, is
// numsamples / numchannels. Every commit ends by showing the window again.
#include "shared/partial_read.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "platform/ui/help_callbacks.h"
#include "shared/held_trace.h"
#include "shared/shared_state.h"
#include "shared/datafile_state.h"
#include "shared/files_state.h"
#include "files/datafile_read.h"
#include "model_uir.h"
#include "platform/ui/ui.h"

namespace ivale {

namespace {

// Integer division, so a trailing partial frame is dropped: numsamples 10001 over 2 channels gives
// 5000. With numchannels 0 or below, the whole count is returned as if there were one channel.
long long samplesPerChannel() { return numchannels > 0 ? (long long)numsamples / numchannels : numsamples; }

// A skip below 1 (0 or negative) counts as 1, so every division by the skip below has a divisor of
// at least 1.
int skipFactor() { return std::max(i_readparse, 1); }

// Sample of a time in ms, truncated toward zero, kept within int.
long long sampleOfTime(double ms) {
    // A zero, negative or non-finite interval or time gives sample 0. Otherwise, for example, 2.5
    // ms at 0.5 ms gives sample 5. The cap at 2147483647 lets callers narrow the result to int.
    if (!(adinterval > 0.0f) || !std::isfinite(ms) || ms <= 0) return 0;
    const double s = ms / double(adinterval);
    return s >= 2147483647.0 ? 2147483647LL : (long long)s;
}

// Resets both the start sample and its time to 0 after the message. Callers still apply the window
// rule and redraw afterwards.
void readError() {
    ui::messagePopup("! Read error", "Position specified is beyond end of file");
    i_parsereadpos = 0;
    f_parsereadattime = 0.0f;
}

// The duration counts skipped samples: 1000 points at a skipped interval of 0.2 ms gives 200 ms.
void durationFromCount() { f_parsereadtime = f_parseadinterval * float(i_parsereadpts); }

// A right click shows the text as help. Only a commit returns true, so each callback below changes
// values on commit alone.
int help(int event, const char* text) {
    if (event == ui::EVENT_RIGHT_CLICK) helpPopup(text);
    return event == ui::EVENT_COMMIT;
}

// What the partial-read panel is shown of the file in use, put back once the
// panel is answered: the panel shows the file being read. (The file's name
// is shown on the panel alone: the data file stays the one in use.)
struct DescriptorSnapshot {
    // The default member initializers copy the globals when a snapshot is constructed. restore()
    // writes them back, the interval through setSampleInterval.
    int samples = numsamples, channels = numchannels;
    float interval = adinterval;
    void restore() const {
        numsamples = samples;
        numchannels = channels;
        setSampleInterval(interval);
    }
};

// When null, runPartialReadDialog shows the real panel.
PartialReadPanelRunner partialReadRunner = nullptr;

// Shows the partial-read panel and processes events until it is answered;
// a panel closed without an answer, or one that cannot be shown, cancels.
int runPartialReadPanel() {
    // With no panel handle, or a failed display, the answer is 2 (cancel) after a message.
    if (panelHandleParse <= 0 || ui::displayPanel(panelHandleParse) < 0) {
        ui::messagePopup("Read Error!", "The partial-read panel could not be shown.");
        return 2;
    }
    // The loop polls every 10 ms, and the OK and Cancel callbacks set PARSEREADY while events are
    // processed. Those callbacks also hide the panel, so PARSEREADY is checked again before a
    // hidden panel is taken as cancel. A panel closed with no answer, or one whose visibility
    // cannot be read, cancels.
    while (PARSEREADY == 0) {
        ui::processSystemEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        int visible = 1;
        if (PARSEREADY == 0 &&
            (ui::getPanelAttribute(panelHandleParse, ui::ATTR_VISIBLE, visible) < 0 || !visible))
            return 2;
    }
    return PARSEREADY;
}

}  // namespace

// The window ends at pos + pts × skip. The rule only shortens it, never lengthens it, and never
// goes below 0. Example: perChannel 1000, pos 900, pts 50, skip 3 ends at 1050, so pts becomes
// (1000 − 900) / 3 = 33.
void applyParseWindowRule(long long perChannel) {
    const long long skip = skipFactor();
    if (perChannel < (long long)i_parsereadpos + (long long)i_parsereadpts * skip)
        i_parsereadpts = int(std::max(0LL, (perChannel - i_parsereadpos) / skip));
}

// The file length in ms is numsamples × adinterval / channels, with channels at least 1. The graph
// draws three red lines over the window as fractions of the file: n 1000, pos 250, pts 100, skip 2
// spans 0.25 to 0.45. With n 0 the lines span 0 to 1.
void SetParseValues() {
    const int p = panelHandleParse;
    if (p <= 0) return;
    const long long n = samplesPerChannel();
    const int channels = std::max(numchannels, 1);
    ui::setCtrlVal(p, PARTREAD_READAT, i_parsereadpos);
    ui::setCtrlVal(p, PARTREAD_READATTIME, double(f_parsereadattime));
    ui::setCtrlVal(p, PARTREAD_NUMPTSREAD, i_parsereadpts);
    ui::setCtrlVal(p, PARTREAD_READTIME, double(f_parsereadtime));
    ui::setCtrlVal(p, PARTREAD_PARSEREAD, i_readparse);
    ui::setCtrlVal(p, PARTREAD_PARSEADINTERVAL, double(f_parseadinterval));
    ui::setCtrlVal(p, PARTREAD_ADINTERVAL, double(adinterval));
    ui::setCtrlVal(p, PARTREAD_FILELENGTH, double(numsamples) * double(adinterval) / channels);
    ui::setCtrlVal(p, PARTREAD_FILEMINUTES, double(numsamples) * double(adinterval) * 0.001 / (channels * 60.0));
    ui::setCtrlVal(p, PARTREAD_NUMDATAPTSFILE, int(n));
    ui::setCtrlVal(p, PARTREAD_MAXNUMDATAPTS, MAXDATAPTS);
    ui::setCtrlVal(p, PARTREAD_MAXPTSREAD, PARSEMAXPTSREAD ? 1 : 0);

    double from = 0.0, to = 1.0;
    if (n > 0) {
        from = double(i_parsereadpos) / double(n);
        to = (double(i_parsereadpos) + double(i_parsereadpts) * double(skipFactor())) / double(n);
    }
    ui::deleteGraphPlot(p, PARTREAD_GRAPH, -1);
    for (double height : {0.4, 0.5, 0.6}) ui::plotLine(p, PARTREAD_GRAPH, from, height, to, height, ui::COLOR_RED);
}

// Nothing is clamped or recomputed here, and the skipped interval is not read back.
// askPartialReadWindow keeps the values inside the episode once the panel is accepted.
void GetParseValues() {
    const int p = panelHandleParse;
    if (p <= 0) return;
    double time = 0;
    ui::getCtrlVal(p, PARTREAD_READAT, i_parsereadpos);
    ui::getCtrlVal(p, PARTREAD_READATTIME, time);
    f_parsereadattime = float(time);
    ui::getCtrlVal(p, PARTREAD_NUMPTSREAD, i_parsereadpts);
    ui::getCtrlVal(p, PARTREAD_READTIME, time);
    f_parsereadtime = float(time);
    ui::getCtrlVal(p, PARTREAD_PARSEREAD, i_readparse);
    ui::getCtrlVal(p, PARTREAD_MAXPTSREAD, PARSEMAXPTSREAD);
}

// A position outside [0, n) is reset to 0 by readError. Otherwise its time is the position times
// the raw interval, ignoring the skip. Then the max option fills the count, the window rule
// shortens it, the duration follows and the panel is redrawn.
int FxnReadAt(int panel, int control, int event, void*, int, int) {
    if (!help(event, "Position within file to start reading (regardless of skipped points).")) return 0;
    ui::getCtrlVal(panel, control, i_parsereadpos);
    const long long n = samplesPerChannel();
    if (i_parsereadpos >= 0 && i_parsereadpos < n)
        f_parsereadattime = adinterval * float(i_parsereadpos);
    else
        readError();
    if (PARSEMAXPTSREAD) i_parsereadpts = PARSE_MAX_READ_POINTS;
    applyParseWindowRule(n);
    durationFromCount();
    SetParseValues();
    return 0;
}
UI_CALLBACK(FxnReadAt);

int FxnReadATTime(int panel, int control, int event, void*, int, int) {
    if (!help(event, "Time within data file to start reading (regardless of skipped points).")) return 0;
    double time = 0;
    ui::getCtrlVal(panel, control, time);
    f_parsereadattime = float(time);
    const long long pos = sampleOfTime(time);
    const long long n = samplesPerChannel();
    if (pos > n || time < 0) {
        readError();
    } else {
        i_parsereadpos = int(pos);
    }
    if (PARSEMAXPTSREAD) i_parsereadpts = PARSE_MAX_READ_POINTS;
    applyParseWindowRule(n);
    durationFromCount();
    SetParseValues();
    return 0;
}
UI_CALLBACK(FxnReadATTime);

// The count is clamped to [0, PARSE_MAX_READ_POINTS] before the window rule can shorten it
// further.
int FxnNumPtsRead(int panel, int control, int event, void*, int, int) {
    if (!help(event, "Number of actual data points in file to read (regardless of parse values).")) return 0;
    ui::getCtrlVal(panel, control, i_parsereadpts);
    i_parsereadpts = std::clamp(i_parsereadpts, 0, PARSE_MAX_READ_POINTS);
    applyParseWindowRule(samplesPerChannel());
    durationFromCount();
    SetParseValues();
    return 0;
}
UI_CALLBACK(FxnNumPtsRead);

// The count is the typed duration over the skipped interval, truncated: 100 ms at 0.3 ms gives 333
// points, and the time stays 100. A non-finite count, or one over the maximum, becomes the
// maximum, and the duration is then recomputed from it. The duration is also recomputed when the
// window rule shortens the count.
int FxnReadTime(int panel, int control, int event, void*, int, int) {
    if (!help(event, "Duration within file from first to last read point, taking into account parsed value "
                     "(i.e. skipped points)."))
        return 0;
    double time = 0;
    ui::getCtrlVal(panel, control, time);
    f_parsereadtime = float(time);
    double count = f_parseadinterval > 0.0f && time > 0 ? time / double(f_parseadinterval) : 0.0;
    if (!std::isfinite(count)) count = PARSE_MAX_READ_POINTS;
    if (count > PARSE_MAX_READ_POINTS) {
        i_parsereadpts = PARSE_MAX_READ_POINTS;
        durationFromCount();
    } else {
        i_parsereadpts = int(count);
    }
    const int before = i_parsereadpts;
    applyParseWindowRule(samplesPerChannel());
    if (i_parsereadpts != before) durationFromCount();
    SetParseValues();
    return 0;
}
UI_CALLBACK(FxnReadTime);

// A skip below 1 becomes 1. The skipped interval follows from the raw interval, and the window
// rule is reapplied with the new skip.
int FxnParseRead(int panel, int control, int event, void*, int, int) {
    if (!help(event, "Skip every n-th point during reading of file.")) return 0;
    ui::getCtrlVal(panel, control, i_readparse);
    i_readparse = skipFactor();
    f_parseadinterval = float(i_readparse) * adinterval;
    if (PARSEMAXPTSREAD) i_parsereadpts = PARSE_MAX_READ_POINTS;
    applyParseWindowRule(samplesPerChannel());
    durationFromCount();
    SetParseValues();
    return 0;
}
UI_CALLBACK(FxnParseRead);

// Only the flag is stored. The count is filled to the maximum on the next commit of the position,
// its time or the skip.
int FxnMaxPtsRead(int panel, int control, int event, void*, int, int) {
    if (!help(event, "Always try to read as many points as possible.")) return 0;
    ui::getCtrlVal(panel, control, PARSEMAXPTSREAD);
    SetParseValues();
    return 0;
}
UI_CALLBACK(FxnMaxPtsRead);

// The panel values are read before PARSEREADY is set, and the answer is set before the panel is
// hidden. This way the wait loop sees an answer rather than a closed panel.
int FxnOKParse(int panel, int, int event, void*, int, int) {
    if (!help(event, "Accept the current settings and read the file.")) return 0;
    GetParseValues();
    PARSEREADY = 1;
    ui::hidePanel(panel);
    return 0;
}
UI_CALLBACK(FxnOKParse);

int FxnCancelParse(int panel, int, int event, void*, int, int) {
    if (!help(event, "Cancel / do not read this file.")) return 0;
    PARSEREADY = 2;
    ui::hidePanel(panel);
    return 0;
}
UI_CALLBACK(FxnCancelParse);

IVALE_HELP_ONLY_CALLBACK(FxnMaxNumDataPts, "Maximum available data point that can be read.");
IVALE_HELP_ONLY_CALLBACK(FxnNumDataPtsFile, "Number of data points in this file.");
IVALE_HELP_ONLY_CALLBACK(FxnDatafileLength, "Duration of this file.");
IVALE_HELP_ONLY_CALLBACK(FxnParseADinterval, "Interval taking into accound skipped points.");

// PARSEREADY is cleared first so the wait loop waits for a fresh answer. A start position kept
// from an earlier file stays only when it lies inside this episode.
bool askPartialReadWindow(const std::string& path, long long perChannel, int samples, int channels,
                          float intervalMs) {
    PARSEREADY = 0;
    i_readparse = proposedSkipFactor(perChannel);
    f_parseadinterval = intervalMs * float(i_readparse);
    if (PARSEMAXPTSREAD) i_parsereadpts = PARSE_MAX_READ_POINTS;
    f_parsereadtime = float(i_parsereadpts) * f_parseadinterval;
    if (i_parsereadpos >= 0 && i_parsereadpos < perChannel) {
        f_parsereadattime = float(i_parsereadpos) * intervalMs;
    } else {
        i_parsereadpos = 0;
        f_parsereadattime = 0.0f;
    }
    // The count is shortened to what fits after the start: perChannel 10000, pos 4000, skip 4 fits
    // 1500 points.
    const long long fit = (perChannel - i_parsereadpos) / i_readparse;
    if (fit < i_parsereadpts) {
        i_parsereadpts = int(fit);
        f_parsereadtime = float(i_parsereadpts) * f_parseadinterval;
    }

    // The panel shows the new file's values.
    const DescriptorSnapshot before;
    // The file in use is swapped for the new file's figures only while the panel shows them. The
    // snapshot taken just above puts the old figures back whatever the answer.
    numsamples = samples;
    numchannels = channels;
    setSampleInterval(intervalMs);
    SetParseValues();
    if (panelHandleParse > 0) ui::setCtrlVal(panelHandleParse, PARTREAD_FILENAME, path);
    // The runner's return value becomes the answer, so a test runner need not set PARSEREADY
    // itself.
    PARSEREADY = runPartialReadDialog();
    before.restore();
    // On cancel, the window globals keep whatever the callbacks left.
    if (PARSEREADY != 1) return false;

    // The panel's values, kept inside the episode whatever was typed.
    if (i_readparse < 1) i_readparse = 1;
    // Typed values may fall outside the episode, so the start resets to 0 and the count is clamped
    // to the maximum and to what fits with the skip. The interval comes from intervalMs, since
    // adinterval is again the file in use.
    if (i_parsereadpos < 0 || i_parsereadpos >= perChannel) i_parsereadpos = 0;
    i_parsereadpts = std::clamp(i_parsereadpts, 0, PARSE_MAX_READ_POINTS);
    if ((perChannel - i_parsereadpos) / i_readparse < i_parsereadpts)
        i_parsereadpts = int((perChannel - i_parsereadpos) / i_readparse);
    f_parseadinterval = intervalMs * float(i_readparse);
    return true;
}

// A registered test runner takes the place of the panel.
int runPartialReadDialog() { return partialReadRunner ? partialReadRunner() : runPartialReadPanel(); }

// Passing nullptr brings back the real panel.
void setPartialReadPanelRunner(PartialReadPanelRunner runner) { partialReadRunner = runner; }

}  // namespace ivale
