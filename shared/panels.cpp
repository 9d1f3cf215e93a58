/*
 * Defines every panel handle at 0, the value that means not loaded (callers test handle > 0 before
 * using one). It also defines the table that pairs each handle's address with its resource file
 * and id, in load order. The table holds addresses so that whatever loads a panel can write its
 * handle through the entry. Every entry comes from model.uir except the rate table, which comes
 * from KEMODEL.UIR.
 */
#include "shared/panels.h"

#include "kemodel_uir.h"
#include "model_uir.h"

namespace ivale {

int panelHandle = 0;
int panelHandleFileInfo = 0;
int panelHandleStim = 0;
int panelHandleCorr = 0;
int panelHandleMessage = 0;
int panelHandleAn = 0;
int panelHandleWave = 0;
int panelHandleSC = 0;
int panelHandleFitParam = 0;
int panelHandleFitData = 0;
int panelHandleVar = 0;
int panelHandleSpec = 0;
int panelHandleConc = 0;
int panelHandleRC = 0;
int panelHandleConduct = 0;
int panelHandleInitCond = 0;
int panelHandleHisto = 0;
int panelHandleDWT = 0;
int panelHandleAbout = 0;
int panelHandleNoise = 0;
int panelHandleTransform = 0;
int panelHandlePubMod = 0;
int panelHandleQ = 0;
int panelHandleConstraints = 0;
int panelHandleLoop = 0;
int panelHandleParse = 0;
int panelHandleTable = 0;
int panelHandleDR = 0;
int panelHandleStimFitParam = 0;
int panelHandleRates = 0;

// The number of initialisers must match NUM_PANELS: one more fails to compile, and one fewer
// leaves the last entry zero-filled, with null pointers.
const PanelEntry panelTable[NUM_PANELS] = {
    {&panelHandle, "model.uir", MAIN},
    {&panelHandleFileInfo, "model.uir", FILEINFO},
    {&panelHandleStim, "model.uir", STIM},
    {&panelHandleCorr, "model.uir", CORR},
    {&panelHandleMessage, "model.uir", MESSAGE},
    {&panelHandleAn, "model.uir", ANALYSIS},
    {&panelHandleWave, "model.uir", WAVE},
    {&panelHandleSC, "model.uir", SC},
    {&panelHandleFitParam, "model.uir", FITPARAM},
    {&panelHandleFitData, "model.uir", FITDATA},
    {&panelHandleVar, "model.uir", VAR},
    {&panelHandleSpec, "model.uir", SPEC},
    {&panelHandleConc, "model.uir", CONC},
    {&panelHandleRC, "model.uir", RC},
    {&panelHandleConduct, "model.uir", CONDUCT},
    {&panelHandleInitCond, "model.uir", INITCOND},
    {&panelHandleHisto, "model.uir", HISTO},
    {&panelHandleDWT, "model.uir", DWT},
    {&panelHandleAbout, "model.uir", ABOUTBOX},
    {&panelHandleNoise, "model.uir", NOISE},
    {&panelHandleTransform, "model.uir", TRANSFORM},
    {&panelHandlePubMod, "model.uir", PUBMOD},
    {&panelHandleQ, "model.uir", QMATRIX},
    {&panelHandleConstraints, "model.uir", CONSTRAINTS},
    {&panelHandleLoop, "model.uir", LOOP},
    {&panelHandleParse, "model.uir", PARTREAD},
    {&panelHandleTable, "model.uir", VALUETABLE},
    {&panelHandleDR, "model.uir", DR},
    {&panelHandleStimFitParam, "model.uir", STIMFITPARAM},
    {&panelHandleRates, "KEMODEL.UIR", RATES},
};

}  // namespace ivale
