// Panel handles: one per panel, loaded once at start-up in this order and
// never unloaded (panels are only shown and hidden). Every panel but the main
// panel is a child of the main panel. 0 until loaded.
#pragma once

namespace ivale {

extern int panelHandle;              // main panel: grid model, settings, output graph
extern int panelHandleFileInfo;      // file information
extern int panelHandleStim;          // stimulus panel with the multi-sweep table
extern int panelHandleCorr;          // dwell-time correlations
extern int panelHandleMessage;       // message shown during long file copies
extern int panelHandleAn;            // response analysis with the results table
extern int panelHandleWave;          // wave average
extern int panelHandleSC;            // single-channel dwell-time histograms
extern int panelHandleFitParam;      // fit limits
extern int panelHandleFitData;       // waveform fitting
extern int panelHandleVar;           // nonstationary variance
extern int panelHandleSpec;          // power spectrum
extern int panelHandleConc;          // concentration and voltage dependence
extern int panelHandleRC;            // series-resistance and capacitance correction
extern int panelHandleConduct;       // state conductances
extern int panelHandleInitCond;      // start occupancies
extern int panelHandleHisto;         // histogram export and import choice
extern int panelHandleDWT;           // dwell-time file import
extern int panelHandleAbout;         // About panel with its animation graph
extern int panelHandleNoise;         // noise and filter
extern int panelHandleTransform;     // trace transforms
extern int panelHandlePubMod;        // published-model list
extern int panelHandleQ;             // Q matrix
extern int panelHandleConstraints;   // rate constraints (60 rows)
extern int panelHandleLoop;          // loop constraints (40 rows)
extern int panelHandleParse;         // partial read
extern int panelHandleTable;         // value table of the adaptive Runge-Kutta points
extern int panelHandleDR;            // dose response
extern int panelHandleStimFitParam;  // fit limits of the stimulus-profile fit
extern int panelHandleRates;         // rate table (from "KEMODEL.UIR")

constexpr int NUM_PANELS = 30;

// The panel table: load order, handle global, resource file and resource id.
struct PanelEntry {
    int* handle;
    const char* file;
    int resourceId;
};
extern const PanelEntry panelTable[NUM_PANELS];

}  // namespace ivale
