// Minimal stand-ins for routines that other parts of the program own (see
// core/standins.h). Each one is deleted when the real routine lands.
#include "core/standins.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "analysis/analysis_state.h"
#include "analysis/simplex.h"
#include "analysis/simplex_hooks.h"
#include "core/interface_state.h"
#include "core/settings_panels.h"
#include "core/shared_state.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "core/help_callbacks.h"
#include "wavefit/fit_display.h"
#include "wavefit/wavefit_state.h"

namespace ivale {

// Stands in for the results-table routine of the response analysis: the
// table is left as start-up formatted it.
void ClearTable() {}

// Stands in for the parameter-file reader. It follows the reader's handling
// of a file that does not open: a file-selection popup offers another file,
// at most twice; after the third failed attempt it gives up silently with
// nothing changed. A file that opens is not parsed yet.
void read_parameters() {
    for (int attempt = 1; attempt <= 3; ++attempt) {
        if (std::ifstream(cfgfilename)) return;
        if (attempt == 3) return;
        std::string path;
        if (ui::fileSelectPopup("", "*.mod", "*.mod", "Read Parameter File", ui::FILE_OPEN, path) !=
                ui::FILE_CANCELLED &&
            !copyToBuffer(cfgfilename, path))
            ui::messagePopup("! File error", "The path of the parameter file is too long (at most 259 characters).");
    }
}

// Stands in for the response analysis's plot of the trace: the analysis
// graph shows the first ul_length samples of fp_output.
void plotanalysis() {
    ui::plotY(panelHandleAn, ANALYSIS_GRAPH, fp_output, ul_length, ui::PLOT_THIN_LINE, ui::COLOR_BLACK);
}

// Stands in for the response analysis's relabelling by unit.
void SetupAnModel() {}

// Stands in for the replot of every graph panel: the main and analysis graphs.
void Update_Graph_Panels() {
    ui::deleteGraphPlot(panelHandle, MAIN_GRAPH, -1);
    ui::plotY(panelHandle, MAIN_GRAPH, fp_output, ul_length, ui::PLOT_THIN_LINE, ui::COLOR_BLACK);
    ui::deleteGraphPlot(panelHandleAn, ANALYSIS_GRAPH, -1);
    plotanalysis();
}

// Stands in for the binary stimulus reader: float32 interval, int32 count n,
// then 7 profiles of n float32; the current interval and length are kept.
int binarystimread(float* block, int capacity) {
    std::FILE* f = std::fopen(stimulusfilename, "rb");
    if (!f) {
        io_error(100);
        return 0;
    }
    float interval = 0.0f;
    std::int32_t n = 0;
    int ok = std::fread(&interval, sizeof interval, 1, f) == 1 && std::fread(&n, sizeof n, 1, f) == 1;
    if (ok && n >= capacity + 1) {
        ui::messagePopup("! Error", "Stimulus file larger than current array size; cannot complete operation.");
        ok = 0;
    }
    if (ok) {
        std::fill(block, block + static_cast<std::size_t>(NUM_STIM_PROFILES) * capacity, 0.0f);
        for (int p = 0; p < NUM_STIM_PROFILES; ++p)
            if (std::fread(block + static_cast<std::size_t>(p) * capacity, sizeof(float), n, f) !=
                static_cast<std::size_t>(n))
                break;
        ok = n > 0;
    }
    std::fclose(f);
    return ok;
}

// Stands in for the binary stimulus writer.
void binarystimwrite(int n) {
    n = std::clamp(n, 0, MAXDATAPTS);
    std::FILE* f = std::fopen(stimulusfilename, "wb");
    if (!f) {
        io_error(100);
        return;
    }
    const std::int32_t count = n;
    std::fwrite(&adinterval, sizeof adinterval, 1, f);
    std::fwrite(&count, sizeof count, 1, f);
    for (int p = 0; p < NUM_STIM_PROFILES; ++p) std::fwrite(fp_stim[p], sizeof(float), n, f);
    std::fclose(f);
}

// Stands in for the stimulus-file loader of the stimulus panel.
int loadstimulusfile(float* block, int capacity) {
    std::string path;
    if (ui::fileSelectPopup("", "*.stm", "*.stm", "Read Binary Stimulus Profile", ui::FILE_OPEN, path) ==
            ui::FILE_CANCELLED ||
        !copyToBuffer(stimulusfilename, path) || !binarystimread(block, capacity))
        return 0;
    STIM_MODE = 4;
    SetModValues();
    STIMULUS_PROFILE_LOADED = 1;
    STIMULUS_PRESENT = 1;
    return 1;
}

// Stands in for the ASCII profile import: the interval on line 1, then one
// value per line into profile current_stim; interval and length are kept.
int importstimulusfile(float* block, int capacity) {
    std::string path;
    if (ui::fileSelectPopup("", "*.*", "*.*", "Read Ascii Stimulus Profile", ui::FILE_OPEN, path) ==
            ui::FILE_CANCELLED ||
        !copyToBuffer(stimulusfilename, path))
        return 0;
    std::ifstream in(path);
    double interval = 0.0;
    if (!(in >> interval)) {
        io_error(in ? 103 : 100);
        return 0;
    }
    float* profile = block + static_cast<std::size_t>(std::clamp(current_stim, 0, 6)) * capacity;
    int n = 0;
    for (double v; n < capacity && in >> v; ++n) profile[n] = static_cast<float>(v);
    return n > 0;
}

// Stands in for the ASCII profile export.
int stimasciiwrite(const char* path, int n) {
    std::FILE* f = std::fopen(path, "w");
    if (!f) {
        io_error(100);
        return 0;
    }
    std::fprintf(f, "%.6e\n", static_cast<double>(adinterval));
    const float* profile = fp_stim[std::clamp(current_stim, 0, 6)];
    for (int i = 0; i < std::clamp(n, 0, MAXDATAPTS); ++i) std::fprintf(f, "%.6g\n", static_cast<double>(profile[i]));
    std::fclose(f);
    return 1;
}

// Stands in for the response-analysis settings reader.
void GetAnValues() {}

// Stands in for the response measurement: the baseline is the first sample,
// the peak the sample that deviates most from it.
void AnalyzeEvent() {
    const int n = std::clamp(ul_length, 0, MAXDATAPTS);
    if (n == 0) return;
    baseline = fp_output[0];
    fpeak = baseline;
    for (int i = 1; i < n; ++i)
        if (std::fabs(fp_output[i] - baseline) > std::fabs(fpeak - baseline)) fpeak = fp_output[i];
}

// Stands in for the dose-response panel: shown as loaded.
void ShowDRPanel() {
    if (panelHandleDR > 0) ui::displayPanel(panelHandleDR);
}

namespace {
bool confirmQuit() { return ui::confirmPopup("", "Are you ready to exit Ionvale ?") == 1; }
}  // namespace

// Stands in for the main window's panel callback: the close event asks to quit.
int FxnPanel(int /*panel*/, int /*control*/, int event, void* /*callbackData*/, int /*eventData1*/,
             int /*eventData2*/) {
    if (event == ui::EVENT_CLOSE && confirmQuit()) ui::quitUserInterface(0);
    return 0;
}
UI_CALLBACK(FxnPanel);

// Stands in for the quit menu command.
void ShutDown(int /*menuBar*/, int /*menuItem*/, void* /*callbackData*/, int /*panel*/) {
    if (confirmQuit()) ui::quitUserInterface(0);
}
UI_MENU_CALLBACK(ShutDown);

// Stands in for the dwell-time likelihood objective (single-channel fit):
// leaves a neutral objective in the column.
void sc_sumofsquares(int column) { vertex[0][column] = 0.0; }

// Stands in for the variance-panel mover: nothing to show yet.
void SetVarianceFitValues() {}

// Stands in for SetParseValues of the partial-read panel: nothing to show yet.
void SetParseValues() {}

// ---- Stand-ins for what the simulation engine calls. Each does nothing: the
// engine calls them where a run needs them and works without their effect.

// Stand-ins for the counts of the response analysis's results file.
int i_numanalyzedevents = 0;
int i_lasteventwritten = 0;
// Stand-ins for the results-file and autosave writers: nothing is written.
void measurebackup() {}
void exportvariance(const char* /*path*/) {}
void ABFappend32(float /*data*/[], const char* /*path*/) {}

// ---- Stand-ins for what the waveform fit calls.

// Stands in for the slot stimulus reader: float32 interval (ms), int32 count
// n, then 7 profiles of n float32 into the 7 rows of SLOT_STIM_ROW samples;
// returns n, or 0 after reporting a file that cannot be used.
int binaryfitstimread(float* block, int /*count*/) {
    constexpr int SLOT_STIM_ROW = 1000001;
    std::FILE* f = std::fopen(stimulusfilename, "rb");
    if (!f) {
        io_error(100);
        return 0;
    }
    float interval = 0.0f;
    std::int32_t n = 0;
    const bool header = std::fread(&interval, sizeof interval, 1, f) == 1 && std::fread(&n, sizeof n, 1, f) == 1;
    if (!header || n < 0) {
        std::fclose(f);
        io_error(103);
        return 0;
    }
    fitstimadinterval = interval;
    if (std::fabs(interval - adinterval) > 0.0001f && interval >= 1e-6f && interval <= 1e6f) {
        char text[200];
        std::snprintf(text, sizeof text, "Replace current interval (%f ms) with new stimulus interval (%f ms)?",
                      static_cast<double>(adinterval), static_cast<double>(interval));
        if (ui::confirmPopup("! New time interval specified", text) == 1) adinterval = interval;
    }
    if (n > SLOT_STIM_ROW) {
        std::fclose(f);
        ui::messagePopup("! Error",
                         "Stimulus file larger than current array size; reset #export pts on Stim panel and save "
                         "new *.stm file.");
        return 0;
    }
    bool complete = true;
    for (int p = 0; p < NUM_STIM_PROFILES && complete; ++p)
        complete = std::fread(block + static_cast<std::size_t>(p) * SLOT_STIM_ROW, sizeof(float), n, f) ==
                   static_cast<std::size_t>(n);
    std::fclose(f);
    if (!complete) {
        io_error(103);
        return 0;
    }
    char line[400];
    std::snprintf(line, sizeof line, "  STM File: %s length=%d adinterval=%f", stimulusfilename, static_cast<int>(n),
                  static_cast<double>(interval));
    ui::insertTextBoxLine(panelHandleFitData, FITDATA_TEXTBOX, -1, line);
    return n;
}

// Stands in for the slot stimulus loader: asks for a "*.stm" file and reads
// it with binaryfitstimread; returns the samples per profile, 0 when nothing
// was read.
int loadfitstimulusfile(float* block, int count) {
    std::string path;
    if (ui::fileSelectPopup("", "*.stm", "*.stm", "Read Binary Stimulus Profile", ui::FILE_OPEN, path) ==
            ui::FILE_CANCELLED ||
        !copyToBuffer(stimulusfilename, path))
        return 0;
    const int n = binaryfitstimread(block, count - 1);
    if (n == 0) return 0;
    STIM_MODE = 4;
    SetModValues();
    UpdateWaveFittingPanel();
    STIMULUS_PROFILE_LOADED = 1;
    STIMULUS_PRESENT = 1;
    return n;
}

// Stands in for the parameter-file writer: nothing is written yet.
void write_parameters() { ui::messagePopup("! File error", "Parameter files cannot be written in this build."); }


}  // namespace ivale
