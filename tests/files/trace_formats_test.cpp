// The file formats on their own (the ivale_files library, no panels): what a
// reader asks and hands back, and what a writer writes, read back again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "files/ascii_traces.h"
#include "files/stimulus_files.h"
#include "files/table_file.h"
#include "files/trace_questions.h"
#include "files/trace_read.h"

namespace ivale {
namespace {

// Each test gets its own temporary directory, named from the run's random seed and the test name,
// and TearDown removes it with everything in it.
class Formats : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("ivale_formats_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // Writes the text in binary mode, so "\r\n" stays as written; with empty text nothing is
    // written and only the path is returned.
    std::string file(const std::string& name, const std::string& text = "") {
        const std::string path = (dir_ / name).string();
        if (!text.empty()) std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::filesystem::path dir_;
};

TEST_F(Formats, TextTraceAsksItsQuestionAndTakesTheAnswer) {
    // The first line, 0.05, is read as the interval when the question is answered yes, and one
    // value line ends in CRLF.
    const std::string path = file("t.asc", "0.05\n1\n2\r\n3\n");
    std::vector<std::pair<std::string, std::string>> asked;
    // Records each question it is asked and answers yes.
    TraceQuestions yes;
    yes.confirm = [&](const std::string& title, const std::string& text) {
        asked.emplace_back(title, text);
        return true;
    };
    TraceRead t;
    ASSERT_TRUE(readTextTrace(path, 100, yes, t).ok);
    // Exactly one question is asked, and it is about the interval.
    ASSERT_EQ(1u, asked.size());
    EXPECT_EQ("Get ADinterval", asked[0].first);
    ASSERT_TRUE(t.intervalMs.has_value());
    EXPECT_FLOAT_EQ(0.05f, *t.intervalMs);
    EXPECT_EQ((std::vector<float>{1, 2, 3}), t.values);

    // Asked nothing, every answer is no: the first line is a value.
    TraceRead u;
    ASSERT_TRUE(readTextTrace(path, 100, TraceQuestions(), u).ok);
    EXPECT_FALSE(u.intervalMs.has_value());
    EXPECT_EQ((std::vector<float>{0.05f, 1, 2, 3}), u.values);
}

TEST_F(Formats, WrittenTextTraceReadsBack) {
    const std::string path = file("w.asc");
    const float values[] = {1.5f, -2.25f, 3.0f};
    // The writer takes a callable that builds the data it writes.
    ASSERT_TRUE(writeTextTrace(path, [&] {
        TextTraceData d;
        d.values = values;
        d.count = 3;
        d.intervalMs = 0.1f;
        return d;
    }));
    TraceQuestions yes;
    yes.confirm = [](const std::string&, const std::string&) { return true; };
    TraceRead t;
    ASSERT_TRUE(readTextTrace(path, 100, yes, t).ok);
    EXPECT_FLOAT_EQ(0.1f, *t.intervalMs);
    EXPECT_EQ((std::vector<float>{1.5f, -2.25f, 3.0f}), t.values);
}

TEST_F(Formats, WriterReportsARefusedTarget) {
    // The path is the test's directory itself, which cannot be opened as a file, so the result is
    // false with a TargetRefused outcome and a reason.
    const WriteResult r = writePairs(dir_.string(), nullptr, nullptr, 0);
    EXPECT_FALSE(r);
    EXPECT_EQ(WriteResult::Outcome::TargetRefused, r.outcome);
    EXPECT_FALSE(r.reason.empty());
}

TEST_F(Formats, StimulusAndTableRoundTrip) {
    // Seven profiles of two samples each, all the same.
    std::vector<std::vector<float>> rows(7, std::vector<float>{0.5f, 1.5f});
    const float* profiles[7];
    for (int p = 0; p < 7; ++p) profiles[p] = rows[std::size_t(p)].data();
    const std::string stm = file("s.stm");
    ASSERT_TRUE(writeBinaryStimulus(stm, 0.02f, profiles, 2));
    StimulusRead s;
    // Read with a limit of 10; the 7 profiles of 2 samples come back as 14 values.
    ASSERT_TRUE(readBinaryStimulus(stm, 10, "too large", s).ok);
    EXPECT_FLOAT_EQ(0.02f, s.interval);
    EXPECT_EQ(2, s.n);
    EXPECT_EQ(14u, s.values.size());

    TableFile t;
    t.parameterFile = "a.mod";
    t.dataFile = "my data.abf";
    t.rows.resize(2);
    const std::string tbl = file("r.tbl");
    // The callback gets rows counted from 1, so rows[1] holds r = 2: the name "file 2", episode 2
    // and a first value of 0.5.
    ASSERT_TRUE(writeTable(tbl, t, [](int r, TableRow& row) {
        row.name = "file " + std::to_string(r);
        row.episode = r;
        row.values[0] = 0.25 * r;
    }));
    TableFile back;
    ASSERT_TRUE(readTable(tbl, back).ok);
    EXPECT_EQ("a.mod", back.parameterFile);
    EXPECT_EQ("my data.abf", back.dataFile);
    ASSERT_EQ(2u, back.rows.size());
    EXPECT_EQ("file 2", back.rows[1].name);
    EXPECT_EQ(2, back.rows[1].episode);
    EXPECT_DOUBLE_EQ(0.5, back.rows[1].values[0]);
}

}  // namespace
}  // namespace ivale
