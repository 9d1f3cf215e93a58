/*
 * Defines every panel handle as an int starting at 0. Callbacks and drawing code reach their
 * panels through these, so a handle read before it is assigned is 0.
 */
#include "core/panels.h"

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
// The handle that the noise/filter callbacks read their controls from and write them to.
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

}  // namespace ivale
