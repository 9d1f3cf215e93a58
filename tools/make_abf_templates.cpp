// Build-time tool: writes the ABF 1.x template files that the program's ABF
// writers copy and patch ("SAMPLABF.DAT" for the trace writers, "GAPFREE.ABF"
// and "EPISODE-10.ABF" for the corrected-file writer) into a folder.
//   make_abf_templates <folder>
#include <cstdio>
#include <string>

#include "files/abf_layout.h"

namespace {

bool writeTemplate(const std::string& folder, const char* name, int mode) {
    const std::string path = folder + "/" + name;
    const auto header = ivale::abf::templateHeader(mode);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "make_abf_templates: cannot create %s\n", path.c_str());
        return false;
    }
    const bool ok = std::fwrite(header.data(), 1, header.size(), f) == header.size();
    if (std::fclose(f) != 0 || !ok) {
        std::fprintf(stderr, "make_abf_templates: cannot write %s\n", path.c_str());
        std::remove(path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_abf_templates <folder>\n");
        return 2;
    }
    using namespace ivale::abf;
    const bool ok = writeTemplate(argv[1], WRITER_TEMPLATE, MODE_GAP_FREE) &&
                    writeTemplate(argv[1], GAP_FREE_TEMPLATE, MODE_GAP_FREE) &&
                    writeTemplate(argv[1], EPISODIC_TEMPLATE, MODE_EPISODIC);
    return ok ? 0 : 1;
}
