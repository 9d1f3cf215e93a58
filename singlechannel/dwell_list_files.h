// The Monte Carlo dwell list f_dwtfile in and out: written as a QUB DWT
// file, and read from an EKDIST output capture.
#pragma once

namespace ivale {

// Writes the Monte Carlo dwell list f_dwtfile (entries 0 .. i_numdwt - 1) as a
// DWT file; consecutive dwells of one class are summed into one line.
// Returns 1 when the file was written, 0 after reporting a failure.
int ExportDWTFile(const char* path);

// Menu command: asks for a file ("*.dwt") and writes the dwell list to it.
void FxnExportDWTFile(int menuBar, int menuItem, void* callbackData, int panel);
// Single-channel panel command: reads an EKDIST output capture (bursts or
// one continuous list) into the dwell list f_dwtfile, empties the open and
// closed lists, and offers to write the dwell list as a DWT file. A capture
// in which no interval is found is refused and nothing changes.
int FxnSCImportEKDIST(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

}  // namespace ivale
