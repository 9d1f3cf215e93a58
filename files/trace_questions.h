// What a trace reader asks while it reads: the questions a file's form needs
// (is the first value the interval, are the times equal), the window of a
// long recording, and a sign that a long copy runs. The command that reads
// the file answers them (with popups and panels); a reader asked nothing
// takes every answer as no and every window as cancelled.
#pragma once

#include <functional>
#include <string>

namespace ivale {

// The recording a window is asked for: `perChannel` samples of one channel
// (the panel shows `samples` values over `channels` channels at intervalMs).
struct PartialReadRequest {
    std::string path;
    long long perChannel = 0;
    int samples = 0;
    int channels = 1;
    float intervalMs = 0;
};

// The window chosen: the first sample, the skip factor, the number of
// samples to take (positions count samples of one channel), and the
// interval of the samples taken.
struct PartialReadWindow {
    long long first = 0;
    long long step = 1;
    long long count = 0;
    float intervalMs = 0;
};

struct TraceQuestions {
    // A yes/no question (title, text); true for yes.
    std::function<bool(const std::string& title, const std::string& text)> confirm;
    // Every binary read asks for its window, not only a recording too long
    // for a trace.
    bool partialRead = false;
    // The window of a binary read; false when the user cancelled.
    std::function<bool(const PartialReadRequest& request, PartialReadWindow& window)> window;
    // A long copy starts (`shown`: long enough to show that it runs) and ends.
    std::function<void(bool shown)> copyStarts;
    std::function<void()> copyEnds;

    bool ask(const std::string& title, const std::string& text) const { return confirm && confirm(title, text); }
    bool askWindow(const PartialReadRequest& request, PartialReadWindow& w) const {
        return window && window(request, w);
    }
};

// The span of a long copy: copyStarts on entry, copyEnds on every way out.
class LongCopy {
public:
    LongCopy(const TraceQuestions& q, bool shown) : q_(q) {
        if (q_.copyStarts) q_.copyStarts(shown);
    }
    ~LongCopy() {
        if (q_.copyEnds) q_.copyEnds();
    }
    LongCopy(const LongCopy&) = delete;
    LongCopy& operator=(const LongCopy&) = delete;

private:
    const TraceQuestions& q_;
};

}  // namespace ivale
