// Dwell-time files: QUB DWT files into the open and closed dwell lists (with
// resolution and derived files), conditional open times for the correlation
// analysis, the Monte Carlo dwell list out as a DWT file, EKDIST output
// captures, one-column interval lists, and the two-dimensional dwell
// histograms (time within the activation against dwell duration).
//
// Every reader checks the whole file before it changes anything: a file that
// does not follow its format is refused with a message naming the line, and
// the lists stay as they were.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "fileio/read_result.h"

namespace ivale {

// ---------------------------------------------------------------- QUB DWT
// One dwell of a DWT file: class (0 closed, 1 or more the open class) and
// duration in ms.
struct DwtDwell {
    int cls;
    float duration;
};
// One segment (activation): its number and dwells, and the file line of its
// "Segment:" header.
struct DwtSegment {
    int number;
    int line;
    std::vector<DwtDwell> dwells;
};

// Reads a whole DWT file. Each segment begins with a line "Segment: %d
// Dwells: %d ..." followed by exactly that many lines "class duration";
// blank lines are skipped and CR LF line ends accepted. A file that does not
// open or does not follow the format is refused (the result names the line
// and why; segments empty).
ReadResult readDwtSegments(const std::string& path, std::vector<DwtSegment>& segments);

// Reads a DWT file into the dwell lists: reset non-zero empties them first,
// zero appends. Asks first for the base name of the derived files that the
// DWT options switch on. Returns 0 when the file was read or the export
// popup was cancelled (lists unchanged), -1 when the file was refused.
int importdwtfile(const char* path, int reset);
// The same for a file already read with readDwtSegments (path names it).
int importDwtSegments(const std::vector<DwtSegment>& segments, const char* path, int reset);

// Conditional open times (by i_precedecorr, f_minclosedcorr,
// f_maxclosedcorr, f_corropenres) from a DWT file into f_opentimes and
// f_opentimes0. The second argument has no effect. Returns 0; -1 when the
// file was refused (lists unchanged).
int dwtcorrelationsfile(const char* path, int unused);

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

// An EKDIST capture as read: entries for the dwell list f_dwtfile (a
// segment marker first; a dwell has its duration and the tag 1 closed or 2
// open), the dwell lines that found no room in the list, and why a capture
// is refused (a negative duration, a number out of range), naming the line.
// Burst form: lines "index duration amplitude flag", each burst introduced
// by a "BURS" line and five header lines; continuous form: lines "index
// duration amplitude". A line is taken when its index is the one expected
// next (the first dwell line sets it), so repeated lines count once.
struct DwtEntry {
    float value;
    float tag;
};
struct EkdistCapture {
    std::vector<DwtEntry> entries;
    long long unread = 0;      // dwell lines after the list was full
    int firstUnreadLine = 0;
    std::string refusal;
};
EkdistCapture readEkdistCapture(std::istream& in, bool bursts);

// Reads a one-column list of intervals (plain, or ATF with a header) into
// `read`, as many as fit in the list from index `first`. A line that is not
// a number a float holds, a negative interval, a file that does not open or
// a line too long refuses the list (read empty).
ReadResult readIntervalList(const std::string& path, int first, std::vector<float>& read);
// readIntervalList, its messages shown, into values from index 0 (replace
// non-zero) or from index start. Returns the new count, 0 when at most one
// value is in the list; when the file is refused the count start, with
// nothing stored. *wasRead (when given) tells which.
int importascii(float* values, const char* path, int replace, float start, bool* wasRead = nullptr);

// ---------------------------------------------------------------- 2-D histograms
constexpr int DDD_TIME_BINS = 1024;       // time bins 0..i_numtimebins (at most 1023)
constexpr int DDD_DURATION_BINS = 1024;   // duration bins 0..i_num?bins - 1 (at most 1024)
extern float ohistogram[DDD_TIME_BINS][DDD_DURATION_BINS];
extern float chistogram[DDD_TIME_BINS][DDD_DURATION_BINS];
extern int i_totopens, i_totcloses;
extern float tstart, tbin, max_activation;   // ms: 0.01, 0.2, 10000
extern int i_numtimebins;                    // 20
extern float o_istart, o_istop, o_ibin;      // ms: 0.1, 1000, 0.05
extern int i_numobins;                       // 20
extern float c_istart, c_istop, c_ibin;      // ms: 0.1, 1000, 0.05
extern int i_numcbins;                       // 20
extern int prev_transition;                  // last stored dwell: -1 none, 0 closed, 1 open

// Fills the histograms from a DWT file with the layout on the single-channel
// panel (reset non-zero empties them first). Returns 0; -1 when refused.
int DDDdwtfile(const char* path, int reset);
// Writes them to datafilename's name with the extensions .o3d and .c3d.
// Returns 0.
int DDDdwtout(const char* name);

// Path of the last DWT file imported (the 3-D export builds from it).
extern std::string lastdwtimportpath;

}  // namespace ivale
