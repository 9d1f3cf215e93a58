// The main window's File menu: parameter and stimulus files, data traces and
// the dwell-time exports, and the data-file reader of the read buttons.
#pragma once

#include <string>

namespace ivale {

// Every command here works on the file chosen and names it (as the current
// parameter, stimulus or data file, or the last export) only when it was
// read or written (shared/file_command.h): a cancel, a refused file or a
// failed write leaves the file names, the title and the file boxes as they
// were.
//
// Parameter files: choose the file, then readParameterFileAt /
// saveParameterFileAs. (The model table export, ExportAsciiModel, lives with
// its command in core/model_table_export.h.)
void OpenParameterFile(int menuBar, int menuItem, void* callbackData, int panel);
void SaveParameters(int menuBar, int menuItem, void* callbackData, int panel);

// Stimulus files: choose the file, then read it (and,
// when it was read, make the stimulus a file protocol and redraw it) or write
// all MAXDATAPTS samples of the seven profiles.
void OpenStimulus(int menuBar, int menuItem, void* callbackData, int panel);
void SaveStimulus(int menuBar, int menuItem, void* callbackData, int panel);

// Reads a data file chosen by the user into fp_output: "ABF" and "KDW" files
// as binary recordings, anything else as a text trace after the user agreed.
// Episode 1 is read. A trace that was read is marked present, recorded,
// uncorrected (corrected at once when AUTORSCM is set), unfiltered and whole;
// samples past it are zero; datafilename names the file and currentsection
// is 1. A file that cannot be read, a declined question or a cancelled
// partial read leave the trace, its flags, the file name and the episode as
// they were. The panel in view and every graph are refreshed (also after a
// cancelled dialog). Refused while autosave is on.
void ReadBinary();
// The same read of the data file at `path`, without a dialog (a file named
// on the command line). The whole file is read (READANDPARSE = 0). When
// nothing was read the data-file name stays as it was. Returns true when a
// trace was read.
bool readDataFile(const std::string& path);
// File menu: read a data file whole (READANDPARSE = 0) or through the
// partial-read panel (READANDPARSE = 1).
void ReadBinaryData(int menuBar, int menuItem, void* callbackData, int panel);
void ReadParseBinaryData(int menuBar, int menuItem, void* callbackData, int panel);
// Read buttons: whole read with the analysis graph autoscaled and the sample
// axes of the variance and spectrum data graphs in ms.
int FxnRead(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// The wave-average panel's Read button: the same read, then the panel's
// windows and cursors set up for the trace (setUpWavePanelForReadTrace).
int FxnWaveRead(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Text traces in and out, the trace as an ABF file. A save over the data
// file while it holds several episodes asks first; a trace saved becomes the
// data file, one episode (a failed save leaves the data file as it was).
void ReadAsciiData(int menuBar, int menuItem, void* callbackData, int panel);
void SaveAsciiData(int menuBar, int menuItem, void* callbackData, int panel);
void SaveBinaryData(int menuBar, int menuItem, void* callbackData, int panel);

// Monte Carlo dwell lists as one-column ATF files; the file written is the
// last export (exportfilename), which the next export proposes.
void FxnExportLatencies(int menuBar, int menuItem, void* callbackData, int panel);
void FxnExportOpenTimes(int menuBar, int menuItem, void* callbackData, int panel);
void FxnExportClosedTimes(int menuBar, int menuItem, void* callbackData, int panel);

}  // namespace ivale
