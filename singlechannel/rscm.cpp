// Series-resistance and capacitance correction, the whole-cell RC filter
// simulation, the current-voltage table, the RC correction panel and the
// automatic-correction switches of the analysis and wave-average panels.
#include "singlechannel/rscm.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/help_callbacks.h"
#include "shared/data_file.h"
#include "shared/held_trace.h"
#include "shared/trace_display.h"
#include "shared/file_command.h"
#include "shared/choose_file.h"
#include "shared/whole_command.h"
#include "shared/shared_state.h"
#include "shared/trace_commands.h"
#include "files/abf_layout.h"
#include "shared/datafile_state.h"
#include "shared/io_error.h"
#include "fileio/read_result.h"
#include "fileio/regular_file.h"
#include "fileio/safe_write.h"
#include "fileio/text_lines.h"
#include "shared/commit_trace.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "shared/rc_state.h"
#include "analysis/analysis_panel.h"
#include "analysis/trace_transforms.h"
#include "analysis/wave_panel.h"
#include "fileio/text_fields.h"

namespace ivale {

namespace {

constexpr double TWO_PI = 6.283185308;
constexpr int DARK_GREEN = 0x008000;

int samplesInUse() { return traceLength(); }

double sampleSeconds() { return static_cast<double>(traceInterval()) / 1000.0; }

double lagTimeConstant() { return f_Fc_corr != 0.0f ? 1.0 / (TWO_PI * f_Fc_corr) : 0.0; }

// Weight of the newest sample in the one-pole low-pass of corner Fc (the lag
// of the capacitive correction): the filtered value moves this fraction of
// the way to each new sample, 1 - exp(-2 pi dt Fc), so a step reaches 63 %
// after a time 1 / (2 pi Fc).
double lagFactor(double dt, float Fc) { return 1.0 - std::exp(-TWO_PI * dt * Fc); }

// The one pass shared by both corrections: the capacitive term, then the
// voltage factor that `factor` gives for sample i at membrane potential vm
// (the sample's value once the capacitive current is removed is multiplied
// by it). The capacitive current Cm dVm/dt goes through the one-pole
// low-pass of corner Fc, its state carried from sample to sample from 0
// before the first sample of each episode (which has no capacitive term: the
// jump from the end of one episode to the start of the next is no change of
// the membrane potential); with Fc far above the sampling rate the whole
// current is corrected at every sample.
template <typename VoltageFactor>
void correctSamples(float* trace, int n, double dt, float fracC, float Fc, int episodes, VoltageFactor factor) {
    const double vh = f_RC_voltage, rs = f_Rs, cm = f_Cm;
    const double k = lagFactor(dt, Fc);
    const int episodeLength = std::max(1, n / std::max(episodes, 1));
    double previousVm = 0.0, lagged = 0.0;
    for (int i = 0; i < n; ++i) {
        double current = trace[i];
        const double vm = vh - 1e-12 * current * rs;
        const double f = factor(i, vm);
        if (i % episodeLength == 0) {
            lagged = 0.0;
        } else {
            lagged += k * (cm * (vm - previousVm) / dt - lagged);
            current -= 1e12 * fracC * lagged;
        }
        trace[i] = static_cast<float>(current * f);
        previousVm = vm;
    }
}

// The same on the trace held.
template <typename VoltageFactor>
void correctTrace(float fracC, float Fc, int episodes, VoltageFactor factor) {
    const int n = samplesInUse();
    writeTraceSamples(n, [&](float* trace) {
        correctSamples(trace, n, sampleSeconds(), fracC, Fc, episodes, factor);
    });
}

// 1 - F(i) of the linear correction: no change when vm equals Vrev.
double linearFactor(float fracV, double vm) {
    const double vh = f_RC_voltage, vrev = f_RC_Vreversal;
    if (vm == vrev) return 1.0;
    return 1.0 - fracV * (1.0 - (vh - vrev) / (vm - vrev));
}

void setLabel(int panel, int control) {
    if (panel <= 0) return;
    ui::setCtrlVal(panel, control, RC_CORRECTED == 1 ? "RsCm Corrected" : "RsCm UnCorrected");
    ui::setCtrlAttribute(panel, control, ui::ATTR_TEXT_COLOR, RC_CORRECTED == 1 ? DARK_GREEN : ui::COLOR_RED);
}

void showTableBoxes() {
    ui::setCtrlVal(panelHandleRC, RC_IVFILE, IVfilename);
    ui::setCtrlVal(panelHandleRC, RC_NUMIVPTS, i_RC_numIVpts);
}

void plotIVTable() {
    ui::deleteGraphPlot(panelHandleRC, RC_IVGRAPH, -1);
    ui::plotXY(panelHandleRC, RC_IVGRAPH, f_RC_IV[0], f_RC_IV[1], i_RC_numIVpts, ui::PLOT_THIN_LINE,
               ui::COLOR_BLUE);
}

// The eight setting boxes and the globals they hold, in panel order.
struct SettingBox {
    int control;
    float* value;
};
const SettingBox settingBoxes[] = {
    {RC_RS, &f_Rs},          {RC_CM, &f_Cm},          {RC_RM, &f_Rm},
    {RC_VHOLD, &f_RC_voltage}, {RC_VREV, &f_RC_Vreversal}, {RC_FRACV, &f_RC_volt_corr},
    {RC_FRACC, &f_RC_cap_corr}, {RC_FC, &f_Fc_corr},
};

}  // namespace

void RsCorrection3(float fracV, float fracC, float Fc, int episodes) {
    correctTrace(fracC, Fc, episodes, [fracV](int, double vm) { return linearFactor(fracV, vm); });
}

double ivTableCurrent(double v) {
    const int n = std::clamp(i_RC_numIVpts, 0, RC_IV_CAPACITY);
    const float* volts = f_RC_IV[0];
    const float* amps = f_RC_IV[1];
    auto line = [&](int j) {
        return amps[j - 1] + (v - volts[j - 1]) / (volts[j] - volts[j - 1]) * (amps[j] - amps[j - 1]);
    };
    // The first segment whose upper voltage lies above v gives the value; a
    // value of exactly 0.0 lets a later segment replace it. A segment of no
    // width gives nothing.
    double value = 0.0;
    int last = 0;
    for (int j = 1; j < n; ++j) {
        if (volts[j] == volts[j - 1]) continue;
        last = j;
        if (value == 0.0 && volts[j] > v) value = line(j);
    }
    // Above the table: along the last segment.
    if (value == 0.0 && last > 0 && v >= volts[last]) value = line(last);
    return value;
}

void RsCorrection4(float fracV, float fracC, float Fc) {
    const double atHold = ivTableCurrent(f_RC_voltage);
    correctTrace(fracC, Fc, 1, [fracV, atHold](int i, double vm) {
        if (i == 0) return linearFactor(fracV, vm);
        const double atVm = ivTableCurrent(vm);
        // Where the table current is 0 there is no ratio to correct by.
        if (atVm == 0.0) return 1.0;
        return 1.0 - fracV + fracV * atHold / atVm;
    });
}

void rcfilterfxn1() {
    const double dt = sampleSeconds();
    const double vh = f_RC_voltage, vrev = f_RC_Vreversal, rs = f_Rs, rm = f_Rm, cm = f_Cm;
    const int n = samplesInUse();
    if (n == 0) return;
    writeTraceSamples(n, [&](float* trace) {
        double v = 0.0;
        if (VOLTSPAIN == 2) {
            const double gs = 1.0 / rs;
            const double g0 = 1.0 / rm + 1e-12 * trace[0];
            const double voff = (vh - vrev) * gs / (g0 + gs);
            for (int i = 0; i < n; ++i) {
                const double g = 1.0 / rm + 1e-12 * trace[i];
                const double a = std::exp(-dt * (g + gs) / cm);
                const double target = (vh - vrev) * gs / (g + gs) - voff;
                const double vnew = a * (v - target) + target;
                trace[i] =
                    static_cast<float>((1e12 * cm * (vnew - v) / dt + 1e12 * (vh - vrev) * g) * gs / (g + gs));
                v = vnew;
            }
        } else {
            const double reff = rs * rm / (rm + rs);
            const double voff = vh * rm / (rm + rs);
            const double a = std::exp(-dt / (reff * cm));
            for (int i = 0; i < n; ++i) {
                // The step trace is in mV.
                const double s = 1e-3 * trace[i] * rm / (rs + rm);
                const double vnew = a * (v - s) + s;
                trace[i] =
                    static_cast<float>(1e12 * (vnew - v) * cm / dt * rm / (rm + rs) + 1e12 * (s + voff) / rm);
                v = vnew;
            }
        }
    });
}

void loadDefaultIVTable() {
    const float volts[3] = {-0.3f, 0.0f, 0.3f}, amps[3] = {-100.0f, 0.0f, 100.0f};
    std::copy(volts, volts + 3, f_RC_IV[0]);
    std::copy(amps, amps + 3, f_RC_IV[1]);
    i_RC_numIVpts = 3;
}

namespace {

// The points of a table file into t (-1: it could not be opened or holds a
// line too long, said), their number; a table of too few points is said.
int readIVPoints(const std::string& path, IVTableRead& t) {
    std::ifstream in;
    openForReading(in, path, std::ios::in);
    if (!in.is_open()) {
        ui::messagePopup("! File error", "Error Reading Raw Data IV curve [" + path +
                                             "].\nThe current-voltage table in use is kept.");
        return -1;
    }
    t.path = path;
    TextLines lines(in);
    for (std::string line; t.volts.size() < std::size_t(RC_IV_CAPACITY) && lines.next(line);) {
        float v = 0.0f, a = 0.0f;
        // "volts, amps", read as scanf reads "%f, %f".
        FieldScanner point(line.c_str());
        point.scanfFloat(v).literal(',').scanfFloat(a);
        const int fields = point.fields();
        if (fields == 2) {
            t.volts.push_back(v);
            t.amps.push_back(a);
            continue;
        }
        // A blank line or one holding a single number adds no point; a line
        // that does not begin with a number ends the table.
        const bool blank = line.find_first_not_of(" \t\r") == std::string::npos;
        if (!blank && fields != 1) break;
    }
    if (lines.refused()) {
        ui::messagePopup("! File error", path + "\n" + lines.whyRefused() +
                                             ". The current-voltage table in use is kept.");
        return -1;
    }
    const int n = static_cast<int>(t.volts.size());
    if (n < MIN_IV_FILE_POINTS)
        ui::messagePopup("! File error", path + "\nholds " + std::to_string(n) +
                                             " current-voltage points; a table needs at least " +
                                             std::to_string(MIN_IV_FILE_POINTS) +
                                             ". The current-voltage table in use is kept.");
    return n;
}

}  // namespace

std::optional<IVTableRead> readIVTableAside(const std::string& path) {
    IVTableRead t;
    if (readIVPoints(path, t) < MIN_IV_FILE_POINTS) return std::nullopt;
    return t;
}

void placeIVTable(const IVTableRead& t) noexcept {
    std::copy(t.volts.begin(), t.volts.end(), f_RC_IV[0]);
    std::copy(t.amps.begin(), t.amps.end(), f_RC_IV[1]);
    i_RC_numIVpts = static_cast<int>(t.volts.size());
    RSCM_IV = 1;
}

int readIVTable(const std::string& path) {
    IVTableRead t;
    const int n = readIVPoints(path, t);
    if (n >= MIN_IV_FILE_POINTS) placeIVTable(t);
    return n;
}

void applyAutomaticCorrection() {
    if (AUTORSCM) {
        RC_CORRECTED = 0;
        GetRCValues();
        RsCorrection3(f_RC_volt_corr, f_RC_cap_corr, f_Fc_corr);
        RC_CORRECTED = 1;
    }
    RsCmCorrectedLabel();
}

namespace {

// The linear correction of the panel's settings on a trace read aside, each
// of its `episodes` episodes alone.
void correctAside(TraceRead& t, int episodes) {
    GetRCValues();
    const double dt = double(t.intervalMs ? *t.intervalMs : adinterval) / 1000.0;
    const float fracV = f_RC_volt_corr;
    correctSamples(t.values.data(), int(t.values.size()), dt, f_RC_cap_corr, f_Fc_corr, episodes,
                   [fracV](int, double vm) { return linearFactor(fracV, vm); });
    t.corrected = true;
}

}  // namespace

void correctAutomatically(TraceRead& t) {
    if (AUTORSCM) correctAside(t, 1);
}

void RsCmCorrectedLabel() {
    setLabel(panelHandleRC, RC_RSCMSTATUS);
    setLabel(panelHandleWave, WAVE_RSCMSTATUS);
    setLabel(panelHandleAn, ANALYSIS_RSCMSTATUS);
}

void GetRCValues() {
    if (panelHandleRC <= 0) return;
    for (const SettingBox& box : settingBoxes) ui::getCtrlVal(panelHandleRC, box.control, *box.value);
}

void SetRCValues() {
    if (panelHandleRC <= 0) return;
    for (const SettingBox& box : settingBoxes) ui::setCtrlVal(panelHandleRC, box.control, *box.value);
    ui::setCtrlVal(panelHandleRC, RC_LAGTAU, lagTimeConstant());
    ui::setCtrlVal(panelHandleRC, RC_DATAFILE, datafilename);
    showTableBoxes();
}

void SetupRCPanel() {
    if (panelHandleRC <= 0) return;
    // Refreshing the open panel keeps the panel to return to.
    if (std::strncmp(currentpanel, "RC", 2) != 0) {
        copyToBuffer(lastpanel, currentpanel);
        copyToBuffer(currentpanel, "RC");
    }
    SetRCValues();
    ui::displayPanel(panelHandleRC);
    ui::setCtrlAttribute(panelHandleRC, RC_TRACEGRAPH, ui::ATTR_XAXIS_GAIN, static_cast<double>(traceInterval()));
    showTraceIntervalBoxes();
    Update_Graph_Panels();
    if (i_RC_numIVpts == 0) loadDefaultIVTable();
    plotIVTable();
    ui::setCtrlVal(panelHandleRC, RC_DATAFILE, datafilename);
    showTableBoxes();
    RsCmCorrectedLabel();
}

const char* correctedFileTemplate(int episodes) {
    return episodes <= 1 ? abf::GAP_FREE_TEMPLATE : abf::EPISODIC_TEMPLATE;
}

namespace {

bool writeCorrectedFailed(const std::string& path, const std::string& what) {
    ui::messagePopup("!", "The corrected file " + path + " could not be written: " + what + ".");
    return false;
}

// Little-endian header fields of the file image.
template <typename T>
void putField(std::vector<unsigned char>& image, std::size_t offset, T value) {
    std::memcpy(image.data() + offset, &value, sizeof value);
}

}  // namespace

// The file is made in memory from the template and written through the
// safe-write path, so a failed write leaves any old file of that name whole.
bool writeCorrectedABF(const std::string& path, const float* samples, int n, float intervalMs, int episodes) {
    episodes = std::max(episodes, 1);
    n = std::max(n, 0);
    const std::string templ = ui::fullPathInProgramDirectory(correctedFileTemplate(episodes));
    std::vector<unsigned char> image;
    if (std::FILE* t = openRegularFile(templ, "rb")) {
        unsigned char chunk[65536];
        for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, t)) > 0;) image.insert(image.end(), chunk, chunk + got);
        std::fclose(t);
    }
    constexpr std::size_t kHeaderFields = 142;   // through the last field patched
    if (image.size() < kHeaderFields) {
        ui::messagePopup("!", "The template file " + templ + " could not be copied to " + path + ".");
        return false;
    }
    putField<std::int16_t>(image, 100, 1);
    putField<std::int16_t>(image, 8, episodes <= 1 ? 3 : 5);
    putField<std::int32_t>(image, 10, n);
    putField<std::int32_t>(image, 16, episodes);
    putField<std::int16_t>(image, 120, 1);
    putField<float>(image, 122, 1000.0f * intervalMs);
    putField<std::int32_t>(image, 138, n / episodes);
    std::int32_t block = 0;
    std::memcpy(&block, image.data() + 40, sizeof block);
    if (block < 0) return writeCorrectedFailed(path, "the template holds no data-section pointer");
    if (block == 0) block = 4;   // an unset pointer means the data follow the 2048-byte header
    const std::size_t dataStart = 512u * std::size_t(block);
    const std::size_t dataBytes = sizeof(float) * std::size_t(n);
    if (image.size() < dataStart + dataBytes) image.resize(dataStart + dataBytes, 0);
    if (n > 0) std::memcpy(image.data() + dataStart, samples, dataBytes);

    ReplacingFile out(path, "wb");
    if (!out.isOpen()) {
        reportOpenFailure(out);
        return false;
    }
    out.write(image.data(), 1, image.size());
    if (!out.commit()) return writeCorrectedFailed(path, out.error());
    reportChangedOwnership(out);
    return true;
}

// ---------------------------------------------------------------- callbacks

// Tools menu item of the RC correction panel.
void RsCmFilterFxn(int, int, void*, int) { SetupRCPanel(); }
UI_MENU_CALLBACK(RsCmFilterFxn);

namespace {

// The filter step of the two filter buttons.
void filterOnce(int mode, const char* axisName) {
    GetRCValues();
    VOLTSPAIN = mode;
    if (RC_FILTERED) {
        ui::messagePopup("!", "Data has already been subject to series resistance filtering");
    } else {
        rcfilterfxn1();
        RC_FILTERED = 1;
        ui::setCtrlAttribute(panelHandleRC, RC_TRACEGRAPH, ui::ATTR_YNAME, axisName);
    }
    SetupRCPanel();
}

}  // namespace

int RC_FilterConductanceButton(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return helpPopup("Subject conductance waveform to whole cell filtering; output is in pA");
    if (event == ui::EVENT_COMMIT && ui::confirmPopup("!", "Data must be conductance trace in pS (output pA).") == 1)
        filterOnce(2, "RC-Filt(pA)");
    return 0;
}
UI_CALLBACK(RC_FilterConductanceButton);

int RC_FilterVoltageButton(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return helpPopup("Convert voltage step to capacitative transient; output is in pA");
    if (event == ui::EVENT_COMMIT &&
        ui::confirmPopup("!", "Data must be voltage step trace in mV; the output pA (e.g. for capacity "
                              "transient in whole cell configuration).") == 1)
        filterOnce(0, "pA(Vm step)");
    return 0;
}
UI_CALLBACK(RC_FilterVoltageButton);

namespace {

constexpr const char* CORRECT_QUESTION = "Data must be voltage-clamp current trace in pA (output in pA).";

void correctOnce(void (*correction)(float, float, float)) {
    GetRCValues();
    if (RC_CORRECTED) {
        ui::messagePopup("!", "Data has already been corrected for series resistance errors");
    } else {
        correction(f_RC_volt_corr, f_RC_cap_corr, f_Fc_corr);
        RC_CORRECTED = 1;
    }
    SetupRCPanel();
}

}  // namespace

int RC_FilterCorrectLinearButton(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return helpPopup("Correct current trace (pA) for RC filtering assuming linear IV");
    if (event == ui::EVENT_COMMIT && ui::confirmPopup("!", CORRECT_QUESTION) == 1)
        correctOnce([](float v, float c, float f) { RsCorrection3(v, c, f); });
    return 0;
}
UI_CALLBACK(RC_FilterCorrectLinearButton);

int RC_FilterCorrectNonlinearButton(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return helpPopup("Correct current trace (pA) for RC filtering assuming nonlinear IV; IV must be loaded");
    if (event != ui::EVENT_COMMIT || ui::confirmPopup("!", CORRECT_QUESTION) != 1) return 0;
    if (RSCM_IV == 0) {
        ui::messagePopup("!", "No IV curve loaded for correction.");
        return 0;
    }
    correctOnce(RsCorrection4);
    return 0;
}
UI_CALLBACK(RC_FilterCorrectNonlinearButton);

int RC_LoadIVButton(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK) {
        helpPopup("Load IV curve for nonlinear correction from two column column delimited ASCII file "
                  "(3-2048 values) in V and relative current");
        showTableBoxes();
        return 0;
    }
    if (event != ui::EVENT_COMMIT) return 0;
    // A file that is not a table leaves the table, its name and the
    // nonlinear flag as they were.
    std::string path;
    runCommand(
        [&path]() -> std::optional<IVTableRead> {
            if (ui::fileSelectPopup("", "*.iv", "*.iv;*.*",
                                    "Import model IV curve (V,relative current) for RsCm correction", ui::FILE_OPEN,
                                    path) == ui::FILE_CANCELLED ||
                !pathFitsOrComplain(path, PATH_BUFFER_SIZE))
                return std::nullopt;
            return readIVTableAside(path);
        },
        [](const IVTableRead& t) noexcept {
            placeIVTable(t);
            commitFileName(IVfilename, t.path);
        },
        [] {
            plotIVTable();
            showTableBoxes();
        },
        [&path](MemoryEnd end) {
            return wholeCommandWords(end, "read", "read",
                                     path.empty() ? "a current-voltage table" : "the current-voltage table " + path,
                                     "the table in use and its file are as they were");
        });
    return 0;
}
UI_CALLBACK(RC_LoadIVButton);

namespace {

// The setting boxes: a commit reads all eight settings.
int settingBox(int event, const char* help) {
    if (event == ui::EVENT_RIGHT_CLICK) return helpPopup(help);
    if (event == ui::EVENT_COMMIT) GetRCValues();
    return 0;
}

}  // namespace

#define IVALE_RC_SETTING_CALLBACK(name, text) \
    int name(int, int, int event, void*, int, int) { return settingBox(event, text); } \
    UI_CALLBACK(name)

IVALE_RC_SETTING_CALLBACK(FxnRCRs, "Whole cell series resistance in Ohms");
IVALE_RC_SETTING_CALLBACK(FxnRCCm, "Whole cell capacitance in Farads");
IVALE_RC_SETTING_CALLBACK(FxnRCRm, "Input resistance in Ohms");
IVALE_RC_SETTING_CALLBACK(FxnRCVhold, "Holding potential in Volts");
IVALE_RC_SETTING_CALLBACK(FxnRCVreversal, "Reversal potential for linear correction in Volts");
IVALE_RC_SETTING_CALLBACK(FxnFracVolt, "Fraction of series resistance voltage error to correct");
IVALE_RC_SETTING_CALLBACK(FxnFracCap, "Fraction of series resistance capacitative current error to correct");
IVALE_RC_SETTING_CALLBACK(FxnRCADInterval, "Time interval in ms");

int FxnLagCorr(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return helpPopup("Fc in Hz for 1 pole filter applied to capacitative current correction");
    if (event == ui::EVENT_COMMIT) {
        GetRCValues();
        ui::setCtrlVal(panelHandleRC, RC_LAGTAU, lagTimeConstant());
    }
    return 0;
}
UI_CALLBACK(FxnLagCorr);

IVALE_HELP_ONLY_CALLBACK(FxnLagTau, "Tau lag = 1 / (2 PI dt Fc)");
IVALE_HELP_ONLY_CALLBACK(FxnRCFilename, "Filename for filtering or Rs correction");
IVALE_HELP_ONLY_CALLBACK(FxnIVFilename, "Filename for nonlinear normalized IV for filter correction");

int FxnDoneRC(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK) return helpPopup("Close RsCm window.");
    if (event != ui::EVENT_COMMIT) return 0;
    SetRCValues();
    ui::hidePanel(panelHandleRC);
    copyToBuffer(currentpanel, lastpanel);
    return 0;
}
UI_CALLBACK(FxnDoneRC);

namespace {
// Help of the automatic-correction switches on the analysis and
// wave-average panels.
constexpr const char* RSCM_HELP =
    "Automatically correct Rs error (linear IV) for newly read files using parameters set in Tools / RsCm.";
}

int FxnRsCm(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) {
        GetRCValues();
        GetAnValues();
    } else if (event == ui::EVENT_RIGHT_CLICK) {
        helpPopup(RSCM_HELP);
    }
    return 0;
}
UI_CALLBACK(FxnRsCm);

int FxnWaveRsCm(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) {
        GetRCValues();
        GetWaveValues();
        if (AUTORSCM) {
            SetupRCPanel();
            copyToBuffer(currentpanel, "WV");
        }
    } else if (event == ui::EVENT_RIGHT_CLICK) {
        helpPopup(RSCM_HELP);
    }
    return 0;
}
UI_CALLBACK(FxnWaveRsCm);

namespace {

constexpr const char* DATA_TYPES = "*.dat;*.atf;*.asc;*.abf;*.ave";

bool samePath(const std::string& a, const std::string& b) {
    if (a == b) return true;
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

}  // namespace

namespace {

// A recording read whole and corrected aside, and the file it was written
// to (none when the question was cancelled or the file could not be
// written, which was said).
struct CorrectedRecording {
    std::string input;
    TraceRead trace;
    bool written = false;
    bool memoryAfterTheFile = false;   // memory ran out once the file was written whole
};

std::optional<CorrectedRecording> correctFileAside(std::string& input) {
    if (ui::fileSelectPopup("", "*.abf", DATA_TYPES, "Select ABF Data File to apply Rs correction to", ui::FILE_OPEN,
                            input) == ui::FILE_CANCELLED)
        return std::nullopt;
    if (input.size() >= std::size_t(PATH_BUFFER_SIZE)) {
        ui::messagePopup("!", "The path of the data file is too long (at most 259 characters).");
        return std::nullopt;
    }
    // The whole file, every episode corrected alone; a file that cannot be
    // read changes nothing (not the trace, its flags or the data file's name).
    CorrectedRecording c{input, {}, false, false};
    if (!showReadResult(readWholeAbf(input, MAXDATAPTS, c.trace))) return std::nullopt;
    const int episodes = std::max(c.trace.episodes.value_or(1), 1);
    correctAside(c.trace, episodes);

    std::string output;
    if (ui::fileSelectPopup("", "*.abf", DATA_TYPES, "Save Rs corrected data to which file", ui::FILE_SAVE, output) ==
        ui::FILE_CANCELLED)
        return c;
    if (samePath(output, input)) {
        ui::messagePopup("!", "Cannot overwrite file; choose a different filename or location.");
        return c;
    }
    const long written = filesWrittenWhole();
    try {
        c.written = writeCorrectedABF(output, c.trace.values.data(), int(c.trace.values.size()),
                                      c.trace.intervalMs.value_or(adinterval), episodes);
    } catch (const std::bad_alloc&) {
        // Nothing written: nothing was done. Written whole (what memory then
        // ended was a report of it): the recording is taken with it.
        if (filesWrittenWhole() == written) throw;
        c.written = c.memoryAfterTheFile = true;
    }
    return c;
}

}  // namespace

// The recording read whole, corrected and written to the file chosen is the
// trace held, of that data file, from then on.
int FxnFileCorrect(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    std::string input;
    auto words = [&input](MemoryEnd end) {
        return wholeCommandWords(end, "correct", "corrected", input.empty() ? "a data file" : "the data file " + input,
                                 "the trace, its data file and the settings are as they were, and no corrected "
                                 "file was written");
    };
    runCommand([&input] { return correctFileAside(input); },
               [](const CorrectedRecording& c) noexcept {
                   placeDataFile(c.input);
                   placeRecordedTrace(c.trace);
                   if (c.written) totalnumdatapts = int(c.trace.values.size());
               },
               [&words](CorrectedRecording& c) {
                   showDataFile();
                   showRecordedTrace(c.trace);
                   RsCmCorrectedLabel();
                   if (c.memoryAfterTheFile) {
                       c.memoryAfterTheFile = false;
                       ui::memoryMessage("! Warning", [&] { return words(MemoryEnd::ShownAgain); });
                   }
               },
               words);
    return 0;
}
UI_CALLBACK(FxnFileCorrect);

}  // namespace ivale
