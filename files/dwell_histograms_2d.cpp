// Two-dimensional dwell histograms (see dwell_histograms_2d.h).
#include "files/dwell_histograms_2d.h"

#include <cstdio>
#include <memory>
#include <utility>

#include "fileio/file_names.h"
#include "fileio/safe_write.h"

namespace ivale {

std::vector<WriteResult> writeHistograms2d(const std::string& name, const Histogram2dTimeBins& time,
                                           const std::vector<Histogram2dExport>& histograms) {
    // Every file is written whole to its temporary before any replaces its
    // target: one that fails, or memory that runs out on the way, leaves
    // every file of the export as it was.
    std::vector<WriteResult> results;
    std::vector<std::unique_ptr<ReplacingFile>> files;
    for (const Histogram2dExport& h : histograms) {
        files.push_back(std::make_unique<ReplacingFile>(derivedFileName(name, h.extension), "w"));
        ReplacingFile& out = *files.back();
        // A file that fails before the commit leaves every file as it was:
        // its result is the one to tell.
        if (!out.isOpen()) return {WriteResult::openFailure(out)};
        if (time.logarithmic) std::fputs("Log10:", out.fp());
        std::fputs(h.heading, out.fp());
        for (int p = 0; p < time.bins; ++p)
            for (int q = 0; q < h.bins; ++q)
                out.printf("%f, %f, %f \n", time.start + (p + 0.5) * time.bin, h.start + (q + 0.5) * h.bin,
                           h.counts[std::size_t(p) * std::size_t(h.rowStride) + std::size_t(q)]);
        if (out.failed()) return {WriteResult::committed(out)};
        WriteResult saved;
        saved.path = out.path();
        results.push_back(std::move(saved));
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!files[i]->commit()) {
            results[i].outcome = WriteResult::Outcome::WriteFailed;
            results[i].reason = files[i]->error();
            results.resize(i + 1);
            return results;
        }
        results[i].changes = files[i]->changes();
    }
    return results;
}

}  // namespace ivale
