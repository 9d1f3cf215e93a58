// Two-dimensional dwell histograms (see dwell_histograms_2d.h).
#include "files/dwell_histograms_2d.h"

#include <cstdio>

#include "fileio/file_names.h"
#include "fileio/safe_write.h"

namespace ivale {

std::vector<WriteResult> writeHistograms2d(const std::string& name, const Histogram2dTimeBins& time,
                                           const std::vector<Histogram2dExport>& histograms) {
    // Every file is written whole to its temporary, then all replace their
    // targets together: one that fails, or memory that runs out on the way,
    // leaves every file of the export as it was.
    ReplacingFiles files;
    for (const Histogram2dExport& h : histograms) {
        ReplacingFile& out = files.add(derivedFileName(name, h.extension), "w");
        if (!out.isOpen()) return {WriteResult::openFailure(out)};
        if (time.logarithmic) std::fputs("Log10:", out.fp());
        std::fputs(h.heading, out.fp());
        for (int p = 0; p < time.bins; ++p)
            for (int q = 0; q < h.bins; ++q)
                out.printf("%f, %f, %f \n", time.start + (p + 0.5) * time.bin, h.start + (q + 0.5) * h.bin,
                           h.counts[std::size_t(p) * std::size_t(h.rowStride) + std::size_t(q)]);
    }
    return WriteResult::committedTogether(files);
}

}  // namespace ivale
