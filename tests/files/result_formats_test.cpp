// The dwell-time, fit-list, QUB model and results formats on their own: this
// program links them with the file primitives and nothing of the panels, so
// a format that reached for a panel or a popup would not link.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "files/analysis_exports.h"
#include "files/dwell_files.h"
#include "files/fit_list.h"
#include "files/qub_model.h"
#include "files/results_files.h"

namespace ivale {
namespace {

// Round-trips each file format through its writer and reader on disk and checks the values,
// derived columns and failure reports that come back. Scratch gives each test a folder named by
// the process id; it is created on construction and removed with everything in it on destruction.
// Each test writes with a format's function, then reads the file back with the matching reader or
// as raw text. No panel or popup code is involved.
struct Scratch {
    std::filesystem::path dir;
    Scratch() {
        // The process id keeps two test programs running at once from sharing, or removing, each
        // other's folder.
        dir = std::filesystem::temp_directory_path() / ("ivale_formats_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    ~Scratch() { std::filesystem::remove_all(dir); }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    std::string write(const std::string& name, const std::string& text) const {
        // The temporary stream is flushed and closed at the end of this statement, so the returned
        // path names a complete file.
        std::ofstream(path(name), std::ios::binary) << text;
        return path(name);
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST(Formats, DwellListWrittenAsDwtReadsBackAsItsSegments) {
    Scratch tmp;
    // Two channels: runs of one class are summed into one dwell.
    const std::vector<float> values = {1, 1.0f, 2.0f, 0.5f, 2, 4.0f};
    // Entries tagged -999999.0f open a segment whose number is their value (1, then 2). Tag 1
    // gives class 0 and tag 2 gives class 1, so 1.0 and 2.0 sum to one class-0 dwell of 3.0, and
    // 0.5 is a class-1 dwell.
    const std::vector<float> tags = {-999999.0f, 1, 1, 2, -999999.0f, 2};
    ASSERT_TRUE(writeDwtFile(tmp.path("l.dwt"), values.data(), tags.data(), int(values.size())));
    std::vector<DwtSegment> segments;
    ASSERT_TRUE(readDwtSegments(tmp.path("l.dwt"), segments));
    ASSERT_EQ(segments.size(), 2u);
    ASSERT_EQ(segments[0].dwells.size(), 2u);
    EXPECT_EQ(segments[0].dwells[0].cls, 0);
    EXPECT_FLOAT_EQ(segments[0].dwells[0].duration, 3.0f);
    EXPECT_EQ(segments[0].dwells[1].cls, 1);
    EXPECT_FLOAT_EQ(segments[0].dwells[1].duration, 0.5f);
    ASSERT_EQ(segments[1].dwells.size(), 1u);
    EXPECT_EQ(segments[1].number, 2);
    EXPECT_FLOAT_EQ(segments[1].dwells[0].duration, 4.0f);
}

TEST(Formats, QubModelWrittenReadsBackWithTheStatesThatTakePart) {
    Scratch tmp;
    QubModelOut m;
    m.channels = 3;
    m.drive = -100.0;
    m.conductance[2] = 20.0f;
    m.occupancy[1] = 1.0f;
    m.rate[1][2] = 50.0f;
    m.rate[2][1] = 7.5f;
    m.volt[1][2] = 0.25f;
    m.ligand[1][2] = 1;
    m.rate[2][5] = 3.0f;   // state 5 takes part and is the file's third state
    ASSERT_TRUE(writeQubModel(tmp.path("m.mdl"), m));
    QubModel back;
    ASSERT_TRUE(readQubModel(tmp.path("m.mdl"), back));
    EXPECT_EQ(back.channels, 3);
    // States 1, 2 and 5 appear in some rate, so three states come back, renumbered 1 to 3 in
    // order; state 1's occupancy becomes the first state's.
    ASSERT_EQ(back.states.size(), 3u);
    EXPECT_FLOAT_EQ(back.states[0].occupancy, 1.0f);
    ASSERT_EQ(back.classes.size(), 2u);   // 0 pS and 20 pS
    EXPECT_FLOAT_EQ(back.classes[1].amplitude, 2.0f);   // 100 mV x 20 pS
    // A pair of states with a rate in either direction becomes one connection. Pair (1,2) holds
    // both directions, and pair (2,5) comes back as (2,3).
    ASSERT_EQ(back.connections.size(), 2u);
    EXPECT_EQ(back.connections[0].a, 1);
    EXPECT_EQ(back.connections[0].b, 2);
    EXPECT_FLOAT_EQ(back.connections[0].rateAB, 50.0f);
    EXPECT_FLOAT_EQ(back.connections[0].rateBA, 7.5f);
    EXPECT_FLOAT_EQ(back.connections[0].voltAB, 0.25f);
    EXPECT_EQ(back.connections[0].ligandAB, 1);
    EXPECT_EQ(back.connections[1].b, 3);
}

TEST(Formats, FitListReadsBackAndADamagedLineCutsItAfterThePairsBeforeIt) {
    Scratch tmp;
    ASSERT_TRUE(writeFitList(tmp.path("w.lst"), "/models/a.mod", {{"d1.abf", "s1.stm"}, {"d2.abf", "s2.stm"}}));
    FitList list;
    ASSERT_TRUE(readFitList(tmp.path("w.lst"), 15, list));
    EXPECT_EQ(list.parameterLine, "/models/a.mod");
    ASSERT_EQ(list.pairs.size(), 2u);
    EXPECT_EQ(list.pairs[1].dataLine, "d2.abf");
    EXPECT_EQ(list.pairs[1].stimulusLine, "s2.stm");
    EXPECT_FALSE(list.cut);

    const std::string damaged = tmp.write("d.lst", "LIST\r\na.mod\r\n3\r\nd1.abf\r\ns1.stm\r\nd2" +
                                                       std::string(1, '\0') + ".abf\r\ns2.stm\r\n");
    ASSERT_TRUE(readFitList(damaged, 15, list));
    ASSERT_EQ(list.pairs.size(), 1u);
    EXPECT_EQ(list.pairs[0].stimulusLine, "s1.stm");
    EXPECT_TRUE(list.cut);
    EXPECT_FALSE(list.cutResult.ok);
    EXPECT_EQ(list.cutResult.damagedLines, std::vector<long long>{6});

    EXPECT_EQ(readFitList(tmp.write("n.lst", "NOT A LIST\n"), 15, list).ioErrorCode, 103);
}

TEST(Formats, AWriterSaysWhatFailedAndShowsNothing) {
    Scratch tmp;
    const float values[] = {1.0f, 2.0f};
    const std::string missing = tmp.path("no/such/folder/x.sht");
    // The missing folder makes the open fail with a reason, which is a different outcome from a
    // refused target.
    WriteResult r = writeIntervalColumn(missing, "Closed Times (ms)", values, 2);
    EXPECT_FALSE(r.opened());
    EXPECT_NE(r.outcome, WriteResult::Outcome::TargetRefused);
    EXPECT_EQ(r.path, missing);
    EXPECT_FALSE(r.reason.empty());

    std::filesystem::create_directories(tmp.path("folder"));
    // A directory given as the target is refused as such, and the directory is left in place.
    r = writeIntervalColumn(tmp.path("folder"), "Closed Times (ms)", values, 2);
    EXPECT_FALSE(r.opened());
    EXPECT_EQ(r.outcome, WriteResult::Outcome::TargetRefused);
    EXPECT_TRUE(std::filesystem::is_directory(tmp.path("folder")));
}

TEST(Formats, ResultsRowsAppendUnderOneHeaderWithTheFileNameQuoted) {
    Scratch tmp;
    const VarianceRow row{"a \"b\".abf", 2, 1.0f, 0.5f, 3.0f, 4.5f};
    // With true, the first call writes the header; with false, the second call appends only its
    // row, so the header appears once, at the very start.
    ASSERT_TRUE(appendVarianceRow(tmp.path("r.res"), true, row));
    ASSERT_TRUE(appendVarianceRow(tmp.path("r.res"), false, row));
    const std::string text = tmp.read("r.res");
    // The derived columns are current-base 3.0-1.0 = 2.000, var-base 4.5-0.5 = 4.000, and their
    // quotient 4.000/2.000 = 2.000. The quotes inside the file name are doubled.
    const std::string line = "\"a \"\"b\"\".abf\",2, 1.000, 0.500, 3.000, 4.500, 2.000, 4.000, 2.000\n";
    EXPECT_EQ(text.find("\"Datafilename\""), 0u);
    EXPECT_EQ(text.find("\"Datafilename\"", 1), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 2 * line.size()), line + line);
}

}  // namespace
}  // namespace ivale
