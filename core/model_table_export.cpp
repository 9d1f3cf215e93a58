// The model table export. See model_table_export.h.
#include "core/model_table_export.h"

#include <ctime>
#include <string>

#include "core/settings_panels.h"
#include "engine/rate_matrix.h"
#include "fileio/file_names.h"
#include "shared/file_command.h"
#include "shared/files_state.h"
#include "shared/parameter_commands.h"
#include "files/model_table.h"
#include "model/grid_model.h"
#include "model/working_rates.h"
#include "platform/ui/ui.h"
#include "ratetable/rate_table.h"
#include "shared/ratetable_state.h"
#include "shared/shared_state.h"
#include "shared/io_error.h"

namespace ivale {

static_assert(MODEL_TABLE_STATES == NUM_STATES, "the table holds every state");

namespace {

// One form's rates and dependence (the drug flags by drug, as kconc and Tkc hold them).
template <typename Rates, typename Flags, typename Modes, typename Valences>
void copyForm(ModelTableForm& to, const Rates& rate, const Flags& conc, const Modes& voltMode, const Valences& volt1) {
    // States are numbered 1..NUM_STATES, so index 0 of each matrix is never copied.
    for (int i = 1; i <= NUM_STATES; ++i)
        for (int j = 1; j <= NUM_STATES; ++j) {
            to.rate[i][j] = rate[i][j];
            // conc[c] is a pointer to drug c's flag matrix and is dereferenced per pair.
            for (int c = 1; c <= MODEL_TABLE_DRUGS; ++c) to.conc[c][i][j] = (*conc[c])[i][j];
            to.voltMode[i][j] = voltMode[i][j];
            to.volt1[i][j] = volt1[i][j];
        }
}

}  // namespace

void write_2Dparametertable() { write_2Dparametertable(exportfilename); }

bool write_2Dparametertable(const std::string& path) {
    // The panels are read once the file is open.
    return showWriteResult(writeModelTable(path, [&path](ModelTable& t) {
        // The grid, table and settings panels are read first. kload then rebuilds k from them, so
        // copyForm below sees the current grid rates.
        GetKValues();
        GetTableKValues();
        GetModValues();
        const std::time_t now = std::time(nullptr);
        // The export's timestamp is the local time when the file is written.
        localtime_r(&now, &t.exported);
        kload();
        t.exportFile = path;
        t.parameterFile = nameOrNone(cfgfilename);
        t.description = cfgdescription;
        // Missing state labels and drug names are written as empty strings.
        for (int s = 1; s <= NUM_STATES; ++s) t.stateLabels[s] = stateLabel[s] ? stateLabel[s] : "";
        for (int c = 1; c <= MODEL_TABLE_DRUGS; ++c) t.drugNames[c] = drugName[c] ? drugName[c] : "";
        copyForm(t.grid, k, kconc, kivolt, kvolt1);
        // Both forms are exported whichever one is active: the grid from k and its flags, the
        // table from Tk and its flags.
        copyForm(t.table, Tk, Tkc, Tkvi, Tkv1);
    }));
}

void ExportAsciiModel(int, int, void*, int) {
    const std::string proposed = derivedFileName(parameterFileProposal(), ".txt");
    std::string path;
    // Cancelling returns before anything is written or recorded.
    if (ui::fileSelectPopup("", proposed, "*.txt", "Export Model Parameters as ASCII Table", ui::FILE_SAVE, path) ==
        ui::FILE_CANCELLED)
        return;
    // runFileCommand gets exportfilename together with the chosen path, so the written file
    // becomes the last export.
    runFileCommand(exportfilename, path, [](const std::string& p) { return write_2Dparametertable(p); });
}
UI_MENU_CALLBACK(ExportAsciiModel);

}  // namespace ivale
