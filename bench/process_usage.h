// The process's user and kernel seconds and minor page faults, for the
// benchmarks that report how much of their time the kernel takes; and a
// store backed by large pages from then on, as a system whose transparent
// large pages are always on backs it (a page given back and written again
// then costs 2 MB of zeros).
#pragma once

#include <sys/mman.h>
#include <sys/resource.h>

#include <cstddef>
#include <cstdint>

#include <benchmark/benchmark.h>

namespace ivale::benchusage {

struct Usage {
    double user = 0.0, system = 0.0, minorFaults = 0.0;

    static Usage now() {
        rusage r{};
        getrusage(RUSAGE_SELF, &r);
        auto seconds = [](const timeval& t) { return double(t.tv_sec) + 1e-6 * double(t.tv_usec); };
        return {seconds(r.ru_utime), seconds(r.ru_stime), double(r.ru_minflt)};
    }
    Usage& operator+=(const Usage& o) {
        user += o.user;
        system += o.system;
        minorFaults += o.minorFaults;
        return *this;
    }
    Usage operator-(const Usage& o) const { return {user - o.user, system - o.system, minorFaults - o.minorFaults}; }

    // `user_s`, `system_s` and `minor_faults` per iteration, and the
    // kernel's share of the two times.
    void report(benchmark::State& state) const {
        state.counters["user_s"] = benchmark::Counter(user, benchmark::Counter::kAvgIterations);
        state.counters["system_s"] = benchmark::Counter(system, benchmark::Counter::kAvgIterations);
        state.counters["minor_faults"] = benchmark::Counter(minorFaults, benchmark::Counter::kAvgIterations);
        state.counters["system_share"] = user + system > 0.0 ? system / (user + system) : 0.0;
    }
};

// Asks for large pages for every 2 MB page `store` reaches into (its
// neighbours' too), as the system would back them. Linux has no advice that
// takes this back: MADV_HUGEPAGE and MADV_NOHUGEPAGE each set a flag of
// their own and clear the other's, and no value clears both, which is the
// default. So the advice holds for the rest of the process: a benchmark
// that asks for it is registered last in its file, and no benchmark after
// it is measured with memory advised otherwise than by default.
inline void askLargePages(void* store, std::size_t bytes) {
    constexpr std::uintptr_t PAGE = std::uintptr_t(2) << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(store);
    const std::uintptr_t first = begin / PAGE * PAGE;
    const std::uintptr_t last = (begin + bytes + PAGE - 1) / PAGE * PAGE;
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace ivale::benchusage
