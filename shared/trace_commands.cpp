// Commands that read data files into the trace. See trace_commands.h.
#include "shared/trace_commands.h"

#include <algorithm>

#include "shared/commit_trace.h"
#include "shared/data_file.h"
#include "shared/datafile_state.h"
#include "shared/file_command.h"
#include "shared/files_state.h"
#include "shared/io_error.h"
#include "shared/partial_read.h"
#include "shared/shared_state.h"
#include "shared/trace_display.h"
#include "platform/ui/ui.h"

namespace ivale {

// Builds a fresh set of answers on each call, so partialRead reflects READANDPARSE at the moment
// of this call, not at the moment of the read. A question set built before a partial-read window
// sets READANDPARSE will not see the change.
TraceQuestions panelTraceQuestions() {
    TraceQuestions q;
    q.confirm = [](const std::string& title, const std::string& text) { return ui::confirmPopup(title, text) != 0; };
    // partialRead is on only while READANDPARSE is exactly 1.
    q.partialRead = READANDPARSE == 1;
    q.window = [](const PartialReadRequest& r, PartialReadWindow& w) {
        // READANDPARSE is set to 1 before the panel asks, so every later panelTraceQuestions()
        // also routes binary reads through the panel, even when this request is cancelled.
        READANDPARSE = 1;
        if (!askPartialReadWindow(r.path, r.perChannel, r.samples, r.channels, r.intervalMs)) return false;
        // The window is filled only when the panel was confirmed; a false return leaves w
        // untouched and the read is treated as cancelled.
        w.first = i_parsereadpos;
        w.step = i_readparse;
        w.count = i_parsereadpts;
        w.intervalMs = f_parseadinterval;
        return true;
    };
    // showMessagePanel receives the reader's show flag, so a copy that asks for no panel shows
    // none, while hideMessagePanel always runs at the end.
    q.copyStarts = showMessagePanel;
    q.copyEnds = hideMessagePanel;
    return q;
}

ReadResult readTextTrace(const std::string& path, int count, TraceRead& out) {
    return readTextTrace(path, count, panelTraceQuestions(), out);
}

ReadResult readBinaryTrace(const std::string& path, int episode, int count, TraceRead& out) {
    return readBinaryTrace(path, episode, count, panelTraceQuestions(), out);
}

ReadResult readDataTrace(const std::string& path, int episode, int count, const char* textQuestion,
                         TraceRead& out) {
    return readDataTrace(path, episode, count, textQuestion, panelTraceQuestions(), out);
}

ReadResult readWholeAbf(const std::string& path, int count, TraceRead& out) {
    return readWholeAbf(path, count, panelTraceQuestions(), out);
}

// Null pointers return 0 before any file is touched. The values are written only when
// showReadResult accepts the result. A read that stores 99 samples still commits the trace but
// returns 0, because ul_length is below 100.
int floatasciiread(float* values, const char* path, int count) {
    if (!values || !path) return 0;
    TraceRead t;
    if (!showReadResult(readTextTrace(path, count, t))) return 0;
    commitTrace(t, values);
    return ul_length >= 100 ? 1 : 0;
}

bool stfileread32(float* values, int count) {
    if (!values) return false;
    TraceRead t;
    // The episode and file come from the globals currentsection and datafilename, not from
    // arguments.
    if (!showReadResult(readBinaryTrace(datafilename, currentsection, count, t))) return false;
    commitTrace(t, values);
    return true;
}

ReadResult chooseDataTrace(int count, std::string& path, TraceRead& out) {
    if (ui::fileSelectPopup("", "*.abf", "*.abf;*.dat;*.asc", "Read ASCII or Binary Data File", ui::FILE_OPEN,
                            path) == ui::FILE_CANCELLED)
        return ReadResult::cancelled();
    // A path of PATH_BUFFER_SIZE characters or more is refused before the file is opened, so
    // nothing longer than that buffer reaches the readers.
    if (path.size() >= std::size_t(PATH_BUFFER_SIZE))
        return ReadResult::refused("! Error", "The path is too long:\n" + path);
    return readDataTrace(path, currentsection, count, "Import Single Column Ascii File of Floating Point Numbers in pA or pS ?",
                         out);
}

int loaddatafile(float* values, int count) {
    std::string path;
    TraceRead t;
    if (!showReadResult(chooseDataTrace(count, path, t))) return 0;
    // The chosen path becomes the data file only after a successful read, so a refused or
    // cancelled file keeps the previous datafilename.
    takeDataFile(path);
    commitTrace(t, values);
    return 1;
}

void stfileRsRmCorrect(float* values, int count) {
    if (!values) return;
    TraceRead t;
    // There is no result to return; callers learn of a failure only through the message that
    // showReadResult shows.
    if (showReadResult(readWholeAbf(datafilename, count, t))) commitTrace(t, values);
}

}  // namespace ivale
