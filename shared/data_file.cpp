/*
 * Owns datafilename and numepisodes. The place functions change them without touching the panels,
 * the show functions refresh every box that names the file or counts its episodes, and the take
 * functions place and then show.
 */
#include "shared/data_file.h"

#include <algorithm>

#include "model_uir.h"
#include "shared/datafile_state.h"
#include "shared/interface_state.h"
#include "shared/panels.h"
#include "shared/trace_display.h"

namespace ivale {

char datafilename[PATH_BUFFER_SIZE];
int numepisodes = 1;

bool takeDataFile(const std::string& path) {
    if (!placeDataFile(path)) return false;
    showDataFile();
    return true;
}

void takeEpisodeCount(int count) {
    placeEpisodeCount(count);
    showEpisodeBoxes();
}

bool placeDataFile(const std::string& path) noexcept {
    // A path that does not fit leaves the episode count as it was too.
    if (!commitFileName(datafilename, path)) return false;
    // A new data file holds one episode until its read counts more.
    placeEpisodeCount(1);
    return true;
}

// A count of 0 or below becomes 1, so for example placeEpisodeCount(0) leaves numepisodes at 1.
void placeEpisodeCount(int count) noexcept { numepisodes = std::max(count, 1); }

void showDataFile() {
    showDataFileName();
    showEpisodeBoxes();
}

void addDataFileTo(StateImage& image) {
    image.add(datafilename);
    image.add(numepisodes);
}

void showDataFileName() {
    const struct {
        int panel, box;
    } boxes[] = {{panelHandleVar, VAR_DATAFILE},   {panelHandleSpec, SPEC_DATAFILE}, {panelHandleAn, ANALYSIS_DATAFILE},
                 {panelHandleWave, WAVE_DATAFILE}, {panelHandleRC, RC_DATAFILE},     {panelHandleSC, SC_DATAFILE}};
    // Boxes on panels whose handle is not positive are skipped.
    for (const auto& b : boxes)
        if (b.panel > 0) ui::setCtrlVal(b.panel, b.box, datafilename);
}

}  // namespace ivale
