// Dwell-time files into the single-channel lists: QUB DWT files into the
// open and closed dwell lists (with resolution and derived files),
// conditional open times for the correlation analysis, and one-column
// interval lists. A refused file is reported and leaves the lists as they
// were.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "files/dwell_files.h"
#include "shared/whole_command.h"
#include "singlechannel/sc_state.h"

namespace ivale {

// The dwell lists as an import builds them aside: from empty lists, or on
// from those in place; taken into place in one step, then the derived files
// of the import kept and what is to be told of it told.
struct DwellListsAside {
    explicit DwellListsAside(bool fromEmpty);
    ~DwellListsAside();
    DwellListsAside(DwellListsAside&&) = default;
    DwellListsAside& operator=(DwellListsAside&&) = default;

    bool whole;                   // the lists start empty: what follows their entries is 0 once taken
    std::vector<float> open, closed;
    bool keepClosed = false;      // the closed list is not the import's
    bool keepOpen = false;        // the open list is not the import's
    int previous = -1;            // the last dwell stored: -1 none, 0 closed, 1 open
    bool classesTaken = false;    // the raw open times of each amplitude class are the import's
    std::vector<float> classOpen[NUM_AMPLITUDE_CLASSES + 1];
    float maxActivation = 0.0f;
    std::string lastPath;         // the DWT file the 2-D histograms build from
    std::string dataFile;         // the data file's name once taken (empty: as it is)
    bool full = false;            // a list reached its limit
    std::vector<std::unique_ptr<DwtDerivedFiles>> derived;
};
// One DWT file's dwells into lists aside, asking first for the base name
// of the derived files that the DWT options switch on and writing them
// (kept only once the lists are taken). False when that question was
// cancelled or the files could not be opened (said): nothing of the file.
bool importDwtSegmentsAside(const std::vector<DwtSegment>& segments, const char* path, DwellListsAside& lists);
void takeDwellListsAside(DwellListsAside& lists) noexcept;
void showDwellListsAside(DwellListsAside& lists);
// What memory running out in an import of dwell times left.
std::string dwellImportWords(MemoryEnd end, const std::string& path);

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
// The same of a file chosen in the correlations panel's dialog, the file
// then the data file (its name in datafilename); 0 also when cancelled.
int importConditionalOpenTimes();

// readIntervalList, its messages shown, into values from index 0 (replace
// non-zero) or from index start. Returns the new count, 0 when at most one
// value is in the list; when the file is refused the count start, with
// nothing stored. *wasRead (when given) tells which.
int importascii(float* values, const char* path, int replace, float start, bool* wasRead = nullptr);

// A one-column list of intervals chosen in a dialog titled `title` into
// the open list (`open`) or the closed list: from its first entry
// (`replace`) or after the entries in place; the file then the data file
// and, for the open list, the list of all classes the same. False when
// nothing was read.
bool importIntervalList(const char* title, bool open, bool replace);

extern int prev_transition;   // last stored dwell: -1 none, 0 closed, 1 open

// Path of the last DWT file imported (the 2-D histograms build from it).
extern std::string lastdwtimportpath;

}  // namespace ivale
