// Reading a long recording: a gap-free ABF file of 2,000,000 samples on two
// channels through sweepio and the program's reader, and the same trace as a
// single-column text file; and refusing a text file of 128 MB without a line
// end (time, and the memory the process takes for it at most).
//
// BM_RereadGapFreeAbf reads the same file again and again in one process, as
// a user stepping through files does, and counts the page faults of each read:
// a read that takes fresh scratch memory every time shows up there even where
// the allocator happens to keep freed memory for the next read.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shared/shared_state.h"
#include "shared/trace_commands.h"
#include "files/datafile_read.h"
#include "shared/files_state.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "tests/sweepio/abf_writer.h"
#include "fileio/text_fields.h"

namespace {

std::string benchFile(const char* name) {
    return (std::filesystem::temp_directory_path() /
            ("ivale_bench_" + std::to_string(::getpid()) + "_" + name))
        .string();
}

void BM_ReadGapFreeAbf(benchmark::State& state) {
    ivale::ui::initRunTime(0, nullptr);
    ivale::testing::AbfSpec s;
    s.mode = 3;
    s.channels = 2;
    s.samplesPerChannel = 1000000;
    const std::string path = benchFile("gapfree.abf");
    ivale::testing::writeBytes(path, ivale::testing::makeAbf(s));
    ivale::copyToBuffer(ivale::datafilename, path);
    std::vector<float> trace(ivale::MAXDATAPTS);
    for (auto _ : state) {
        ivale::currentsection = 1;
        ivale::stfileread32(trace.data(), ivale::MAXDATAPTS);
        benchmark::DoNotOptimize(trace.data());
    }
    if (ivale::ul_length != 1000000) state.SkipWithError("the recording was not read");
    state.SetItemsProcessed(state.iterations() * 2000000);
    std::filesystem::remove(path);
}
BENCHMARK(BM_ReadGapFreeAbf)->Unit(benchmark::kMillisecond);

long minorFaults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// Five warm reads of a gap-free two-channel file of 1,000,000 samples per
// channel, after one untimed read.
void BM_RereadGapFreeAbf(benchmark::State& state) {
    ivale::ui::initRunTime(0, nullptr);
    ivale::testing::AbfSpec s;
    s.mode = 3;
    s.channels = 2;
    s.samplesPerChannel = 1000000;
    const std::string path = benchFile("reread.abf");
    ivale::testing::writeBytes(path, ivale::testing::makeAbf(s));
    ivale::copyToBuffer(ivale::datafilename, path);
    std::vector<float> trace(ivale::MAXDATAPTS);
    ivale::currentsection = 1;
    ivale::stfileread32(trace.data(), ivale::MAXDATAPTS);
    const long faultsBefore = minorFaults();
    for (auto _ : state) {
        ivale::currentsection = 1;
        ivale::stfileread32(trace.data(), ivale::MAXDATAPTS);
        benchmark::DoNotOptimize(trace.data());
    }
    state.counters["faults_per_read"] =
        static_cast<double>(minorFaults() - faultsBefore) / static_cast<double>(state.iterations());
    if (ivale::ul_length != 1000000) state.SkipWithError("the recording was not read");
    std::filesystem::remove(path);
}
BENCHMARK(BM_RereadGapFreeAbf)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReadSingleColumnText(benchmark::State& state) {
    ivale::ui::initRunTime(0, nullptr);
    const std::string path = benchFile("trace.asc");
    {
        std::ofstream f(path);
        f << "0.01\n";
        for (int i = 0; i < 1000000; ++i) f << (i % 977) * 0.25 << "\n";
    }
    std::vector<float> trace(ivale::MAXDATAPTS);
    for (auto _ : state) {
        ivale::ui::test::queueYes();
        ivale::floatasciiread(trace.data(), path.c_str(), ivale::MAXDATAPTS);
        benchmark::DoNotOptimize(trace.data());
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
    std::filesystem::remove(path);
}
BENCHMARK(BM_ReadSingleColumnText)->Unit(benchmark::kMillisecond);

// Peak resident memory of the process so far, kB.
long peakResidentKb() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) {
            long long kb = -1;
            ivale::saturatedInteger(line.c_str() + 6, 10, kb);
            return long(kb);
        }
    return -1;
}

void BM_RefuseTextWithoutLineEnds(benchmark::State& state) {
    ivale::ui::initRunTime(0, nullptr);
    const std::string path = benchFile("endless.asc");
    {
        std::ofstream f(path, std::ios::binary);
        const std::string block(1 << 20, '7');
        for (int i = 0; i < 128; ++i) f << block;
    }
    std::vector<float> trace(ivale::MAXDATAPTS);
    const long before = peakResidentKb();
    for (auto _ : state) {
        ivale::ui::test::queueNo();   // the first line is a value
        benchmark::DoNotOptimize(ivale::floatasciiread(trace.data(), path.c_str(), ivale::MAXDATAPTS));
        ivale::ui::test::clearAnswers();
    }
    state.counters["peak_growth_MB"] = double(peakResidentKb() - before) / 1024.0;
    std::filesystem::remove(path);
}
BENCHMARK(BM_RefuseTextWithoutLineEnds)->Unit(benchmark::kMillisecond);

}  // namespace
