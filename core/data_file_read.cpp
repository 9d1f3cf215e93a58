/*
 * Reads a data-file episode in steps a command runs apart. readRecordingAside builds a
 * RecordingAside and corrects its trace. placeRecording, which cannot throw, makes that trace, its
 * path and the episode current. showRecording then refreshes the display and tells the read's
 * notes.
 */
#include "core/data_file_read.h"

#include "engine/dimensions.h"
#include "shared/commit_trace.h"
#include "shared/data_file.h"
#include "shared/files_state.h"
#include "shared/io_error.h"
#include "shared/trace_commands.h"
#include "singlechannel/rscm.h"

namespace ivale {

std::optional<RecordingAside> readRecordingAside(const std::string& path, int episode, bool* unopened) {
    RecordingAside r{path, {}, {}};
    r.result = readDataTrace(path, episode, MAXDATAPTS,
                             "Import ATF or Ascii File of Floating Point Numbers in pA or pS ?", r.trace);
    // A failed read whose I/O code is 100 counts as unopened. Any other failure, and every
    // successful read, leaves the flag false.
    if (unopened) *unopened = !r.result && r.result.ioErrorCode == 100;
    if (!r.result) {
        showReadResult(r.result);
        return std::nullopt;
    }
    // Corrects only the trace held in r, before anything is put in place.
    correctAutomatically(r.trace);
    return r;
}

void placeRecording(const RecordingAside& r, int episode) noexcept {
    placeDataFile(r.path);
    currentsection = episode;
    placeRecordedTrace(r.trace);
}

void showRecording(const RecordingAside& r) {
    showDataFile();
    showRecordedTrace(r.trace);
    RsCmCorrectedLabel();
    showReadResult(r.result);
}

std::string recordingWords(MemoryEnd end, const std::string& path) {
    return wholeCommandWords(end, "read", "read", path.empty() ? "a data file" : "the data file " + path,
                             "the trace, its data file and the settings are as they were");
}

}  // namespace ivale
