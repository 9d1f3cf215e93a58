#include "tests/files/command_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string_view>

#include "platform/ui/runtime.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "shared/model_image.h"
#include "shared/whole_command.h"
#include "tests/failing_heap.h"
#include "tests/files/parameter_file_state.h"
#include "tests/files/program_state.h"

namespace ivale::testing {

namespace {

namespace uit = ui::test;
namespace uid = ui::detail;

// What the panels show, walked once for a text of it and once for a digest:
// each control is one record, a graph's plots one more; records of panels
// left out, and plot records when `plots` is false, are passed over.
template <class Sink>
void walkPanels(Sink& sink, const std::vector<int>& leftOut, bool plots) {
    for (const auto& [handle, panel] : uid::panels()) {
        if (std::find(leftOut.begin(), leftOut.end(), handle) != leftOut.end()) continue;
        sink.record(handle, panel->name);
        sink.number(panel->visible);
        sink.text(panel->title);
        for (const auto& control : panel->controls) {
            const uid::Control& k = *control;
            sink.record(handle, panel->name + "." + k.name);
            sink.number(k.value.i);
            sink.real(k.value.d);
            sink.text(k.value.s);
            sink.number(k.dimmed);
            sink.number(k.visible);
            sink.number(k.index);
            sink.number(k.textColor);
            for (const std::string& l : k.lines) sink.text(l);
            if (k.table)
                for (const auto& row : k.table->cells)
                    for (const auto& cell : row) {
                        sink.number(cell.value.i);
                        sink.real(cell.value.d);
                        sink.text(cell.value.s);
                    }
            if (k.graph && plots) {
                sink.record(handle, panel->name + "." + k.name + " plots");
                sink.real(k.graph->x.gain);
                for (const auto& plot : k.graph->plots) sink.number(plot->n);
            }
        }
    }
}

struct TextSink {
    std::vector<std::string> lines;
    void record(int handle, const std::string& name) { lines.push_back(std::to_string(handle) + " " + name); }
    void number(long long v) {
        lines.back() += ' ';
        lines.back() += std::to_string(v);
    }
    void real(double v) {
        char text[40];
        std::snprintf(text, sizeof text, " %.17g", v);
        lines.back() += text;
    }
    void text(const std::string& t) { lines.back() += " \"" + t + "\""; }
};

struct DigestSink {
    std::uint64_t h = 1469598103934665603ULL;
    void mix(std::uint64_t v) { h = (h ^ v) * 1099511628211ULL; }
    void record(int handle, const std::string&) { mix(std::uint64_t(handle) << 32 | 0xabcdu); }
    void number(long long v) { mix(std::uint64_t(v)); }
    void real(double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        mix(bits);
    }
    void text(const std::string& t) {
        mix(t.size());
        for (unsigned char ch : t) mix(ch);
    }
};

std::uint64_t panelsDigest(const MemoryCase& c, bool plots) {
    DigestSink sink;
    walkPanels(sink, c.panelsLeftOut, plots);
    return sink.h;
}

std::vector<std::string> panelsText(const MemoryCase& c, bool plots) {
    TextSink sink;
    walkPanels(sink, c.panelsLeftOut, plots);
    return sink.lines;
}

// Everything a command may change: the model and settings as an image,
// and the rest by name.
struct State {
    StateImage model;
    ProgramState rest;
    std::vector<std::string> written;
    bool operator==(const State& o) const { return model == o.model && rest == o.rest && written == o.written; }
};

State stateOf(const MemoryCase& c) { return {modelImage(), programState(), c.written()}; }

// What differs between two states, by name.
std::string differenceOf(const State& a, const State& b, const std::vector<std::string>& aDump,
                         const std::vector<std::string>& bDump) {
    for (std::size_t i = 0; i < aDump.size() && i < bDump.size(); ++i)
        if (aDump[i] != bDump[i]) return aDump[i] + " / " + bDump[i];
    if (a.written != b.written) return "what was written";
    const std::string rest = differences(a.rest, b.rest);
    return rest.empty() ? "the model and settings" : rest;
}

// The first line where two lists differ, or empty: where in it they differ.
std::string firstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] == b[i]) continue;
        std::size_t at = 0;
        while (at < a[i].size() && at < b[i].size() && a[i][at] == b[i][at]) ++at;
        const std::size_t from = at > 60 ? at - 60 : 0;
        const std::string name = a[i].substr(0, std::min<std::size_t>(a[i].find(' ', a[i].find(' ') + 1), 60));
        return name + ": ..." + a[i].substr(from, 120) + " / ..." + b[i].substr(from, 120);
    }
    return a.size() == b.size() ? std::string() : "another number of entries";
}

bool holdsOneOf(const std::string& text, const std::vector<std::string>& words) {
    for (const std::string& w : words)
        if (text.find(w) != std::string::npos) return true;
    return false;
}

bool aboutMemory(const std::string& text) {
    return text.find("memory") != std::string::npos || text.find("Memory") != std::string::npos;
}

struct Given {
    bool failed = false;               // the refused allocation came
    std::string memoryMessage;         // the messages that say memory ran out
    std::vector<std::string> others;   // every other popup, title and text
};

// Allocations since the program started, at the first commit of a command
// while `committedAt` is being looked for.
long committedAt = -1;
long givenAt = 0;   // allocations when the command was given
void noteCommit() {
    if (committedAt < 0) committedAt = newCalls();
}

// Gives the command with the allocation after `successes` refused (none
// when negative); where the command's build ends is noted when `noting`.
Given give(const MemoryCase& c, long successes, bool noting = false) {
    uit::clearAnswers();
    c.before();
    uit::clearPopups();
    committedAt = -1;
    if (noting) commandCommitted = noteCommit;
    givenAt = newCalls();
    failNewAfter(successes);
    try {
        c.give();
    } catch (const std::bad_alloc&) {
        failNewAfter(-1);
        ADD_FAILURE() << "memory running out left the command at allocation " << successes;
    }
    commandCommitted = nullptr;
    Given g;
    g.failed = newFailureCame();
    failNewAfter(-1);
    for (const auto& p : uit::popups()) {
        if (aboutMemory(p.text))
            g.memoryMessage += (g.memoryMessage.empty() ? "" : "\n") + p.text;
        else
            g.others.push_back(p.title + ": " + p.text);
    }
    uit::clearAnswers();
    return g;
}

// About `count` allocations spread evenly over [from, to).
void spread(std::vector<long>& points, long from, long to, long count) {
    const long step = std::max(1L, (to - from) / std::max(count, 1L));
    for (long k = from; k < to; k += step) points.push_back(k);
}

// Hidden temporary files in the folder.
std::vector<std::string> temporaryFiles(const std::string& folder) {
    std::vector<std::string> found;
    if (folder.empty()) return found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind(".", 0) == 0) found.push_back(entry.path().string());
    return found;
}

}  // namespace

std::vector<std::string> panelsShown() { return panelsText(MemoryCase(), true); }

void checkEveryAllocation(const MemoryCase& c) {
    SCOPED_TRACE(c.name);
    // Once through first, so that what the command leaves and the set-up
    // does not touch is as every later run finds it.
    give(c, -1);
    uit::clearAnswers();
    c.before();
    const State oldState = stateOf(c);
    const std::vector<std::string> oldDump = paramtest::stateDump();
    const std::uint64_t oldPanels[2] = {panelsDigest(c, false), panelsDigest(c, true)};
    const std::vector<std::string> oldPanelsText = panelsText(c, true);
    const Given clean = give(c, -1);
    ASSERT_FALSE(clean.failed);
    ASSERT_EQ(clean.memoryMessage, "");
    const State newState = stateOf(c);
    const std::vector<std::string> newDump = paramtest::stateDump();
    const std::uint64_t newPanels[2] = {panelsDigest(c, false), panelsDigest(c, true)};
    const std::vector<std::string> newPanelsText = panelsText(c, true);
    ASSERT_FALSE(oldState == newState) << "the command changed nothing";
    EXPECT_EQ(temporaryFiles(c.folder), std::vector<std::string>());

    // A state told by a message between the old one and the new one.
    struct Between {
        std::vector<std::string> words;
        State state;
        std::uint64_t panels[2];
        std::vector<std::string> panelsText;
    };
    std::vector<Between> between;
    for (const MemoryCase::Partly& partly : c.partly) {
        uit::clearAnswers();
        partly.before();
        uit::clearPopups();
        c.give();
        uit::clearAnswers();
        between.push_back({partly.words, stateOf(c), {panelsDigest(c, false), panelsDigest(c, true)},
                           panelsText(c, true)});
        ASSERT_FALSE(between.back().state == oldState) << "the part of the command changed nothing";
        ASSERT_FALSE(between.back().state == newState) << "the part of the command is all of it";
    }

    int oldOnes = 0;
    // Operator new failing alone, then malloc (and what the C library and the
    // containers take from it) failing as well.
    for (const bool mallocToo : {false, true}) {
        SCOPED_TRACE(mallocToo ? "malloc failing too" : "operator new failing");
        if (mallocToo) failMallocToo(true);
        struct MallocBack {
            ~MallocBack() { failMallocToo(false); }
        } mallocBack;
        const Given counted = give(c, -1, true);
        ASSERT_FALSE(counted.failed);
        const long start = givenAt;
        const long steps = newCalls() - start;
        // The allocations of the build, every one (or some spread over it), and
        // some of those of the show.
        const long built = committedAt < 0 ? steps : committedAt - start;
        std::vector<long> points;
        if (c.spreadOverTheBuild)
            spread(points, 0, built, 150);
        else if (mallocToo)
            spread(points, 0, built, c.mallocPoints);
        else
            spread(points, 0, built, built);
        spread(points, built, steps, 40);

        for (long k : points) {
            SCOPED_TRACE("allocation " + std::to_string(k) + " of " + std::to_string(steps) + ", " +
                         std::to_string(built) + " of them building the result");
            const Given g = give(c, k);
            const State state = stateOf(c);
            const bool isOld = state == oldState;
            const bool isNew = state == newState;
            const Between* isBetween = nullptr;
            for (const Between& b : between)
                if (state == b.state) isBetween = &b;
            if (!isOld && !isNew && !isBetween) {
                const std::vector<std::string> dump = paramtest::stateDump();
                FAIL() << "a mix: " << differenceOf(state, oldState, dump, oldDump)
                       << " (new: " << differenceOf(state, newState, dump, newDump) << ")\n"
                       << g.memoryMessage;
            }
            EXPECT_EQ(g.memoryMessage.find("The command was ended"), std::string::npos) << g.memoryMessage;
            // No message or question but the command's own, none more often
            // than the command gives it (a result shown again is not
            // offered again).
            for (const std::string& other : g.others) {
                const auto given = std::count(g.others.begin(), g.others.end(), other);
                const auto own = std::count(clean.others.begin(), clean.others.end(), other);
                EXPECT_NE(own, 0) << "a message the command does not give when memory is there: " << other << "\n"
                                  << g.memoryMessage;
                EXPECT_LE(given, own) << "given again: " << other << "\n" << g.memoryMessage;
            }
            EXPECT_EQ(temporaryFiles(c.folder), std::vector<std::string>());
            // A plot a graph had no memory for is left out of it, and told so;
            // the rest is as the command left it.
            const bool plotLeftOut = g.memoryMessage.find("it is left out of the graph") != std::string::npos;
            const Between* toldBetween = nullptr;
            for (const Between& b : between)
                if (holdsOneOf(g.memoryMessage, b.words)) toldBetween = &b;
            if (!g.failed) {
                EXPECT_TRUE(isNew);
            } else if (holdsOneOf(g.memoryMessage, c.notDone)) {
                EXPECT_TRUE(isOld) << g.memoryMessage;
                ++oldOnes;
            } else if (toldBetween) {
                EXPECT_EQ(isBetween, toldBetween) << g.memoryMessage;
            } else {
                EXPECT_TRUE(isNew) << (g.memoryMessage.empty() ? "no message" : g.memoryMessage);
                if (!g.memoryMessage.empty() && !plotLeftOut) {
                    EXPECT_NE(g.memoryMessage.find(c.done), std::string::npos) << g.memoryMessage;
                }
            }
            // Every panel shows the state the message names.
            const std::uint64_t* expected = isBetween ? isBetween->panels : isOld ? oldPanels : newPanels;
            if (panelsDigest(c, !plotLeftOut) != expected[plotLeftOut ? 0 : 1]) {
                const std::vector<std::string>& text =
                    isBetween ? isBetween->panelsText : isOld ? oldPanelsText : newPanelsText;
                FAIL() << "the panels show another state: " << firstDifference(panelsText(c, true), text) << "; "
                       << (g.memoryMessage.empty() ? "no message" : g.memoryMessage);
            }
            // The first step at fault is enough to see what went wrong.
            if (::testing::Test::HasFailure()) return;
        }
    }
    EXPECT_GT(oldOnes, 0);
}

}  // namespace ivale::testing
