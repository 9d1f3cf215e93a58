// QUB DWT dwell-time files: read into segments of dwells, the files derived
// from them on import (.IO, .IC, .LO, .LC, .all, .po, .act), and a dwell
// list written as a DWT file.
//
// The reader checks the whole file before it hands anything back: a file
// that does not follow the format is refused with a message naming the line.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fileio/read_result.h"
#include "fileio/write_result.h"

namespace ivale {

class AppendingFile;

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
// open or does not follow the format, or that gives a dwell a negative
// duration, is refused (the result names the line and why; segments empty).
ReadResult readDwtSegments(const std::string& path, std::vector<DwtSegment>& segments);

// Writes a dwell list as a DWT file in place of any file at path: n entries
// of values (durations in ms, or the segment number of a marker) and tags
// (below -99999 a segment marker, below -1999999 the end of the list,
// otherwise the class plus 1). Consecutive dwells of one class are summed
// into one line.
WriteResult writeDwtFile(const std::string& path, const float* values, const float* tags, int n);

// Which derived files an import writes, and what goes into the .all file.
struct DwtDerivedOptions {
    bool initial = false;   // .IO and .IC: the first two dwells of each segment
    bool last = false;      // .LO and .LC: the last two dwells of segments of more than 2
    bool all = false;       // .all: the segments again, as a DWT file
    bool po = false;        // .po: open probability per activation
    bool act = false;       // .act: activation durations
    bool firstDwell = true;   // a segment's first dwell goes into .all (with `delay` added)
    bool lastDwell = true;    // a segment's last dwell goes into .all
    float delay = 0;          // ms
};

// The derived files of one import, appended to (a header only while a file
// is empty; .all numbers its segments on from those it holds).
class DwtDerivedFiles {
public:
    explicit DwtDerivedFiles(const DwtDerivedOptions& options);
    ~DwtDerivedFiles();
    bool any() const;

    enum class Opened { Yes, SameFile, NotOpened };
    // Opens the files switched on, named after `base`. SameFile: the .all
    // file would be `inputPath`; NotOpened: one could not be opened
    // (`failure` says which and why). Either way none is written to.
    Opened open(const std::string& base, const std::string& inputPath, WriteResult& failure);
    // The segment-wise files: .IO, .IC, .LO, .LC and .all.
    void writeSegments(const std::vector<DwtSegment>& segments);
    // One activation into .act (its duration) and .po (open time over
    // duration, when neither is 0).
    void putActivation(double duration, double openTime);
    // Keeps what was written; the files that could not take it whole are
    // cut back to what they held before and listed.
    std::vector<WriteResult> commit();

private:
    struct File;
    DwtDerivedOptions options_;
    std::vector<std::unique_ptr<File>> files_;
    int allSegments_ = 0;
    File& file(const char* extension);
};

}  // namespace ivale
