// Model table export. See model_table.h.
#include "files/model_table.h"

#include <ctime>
#include <string>

#include "model/working_rates.h"
#include "core/settings_panels.h"
#include "shared/shared_state.h"
#include "fileio/file_names.h"
#include "files/files_state.h"
#include "files/io_error.h"
#include "fileio/safe_write.h"
#include "model/grid_model.h"
#include "platform/ui/ui.h"
#include "ratetable/rate_table.h"
#include "shared/ratetable_state.h"

namespace ivale {

namespace {

constexpr int kNamesLineWidth = 17;   // characters of a state name in the names line

// One form of the model: rates and their dependence.
struct ModelForm {
    float** rate;
    int*** const* conc;   // [1..6]
    int** voltMode;
    float** volt1;
};

void writeSection(ReplacingFile& out, const ModelForm& m, const std::string& names, bool table) {
    out.printf("NAMES , ,%s\n", names.c_str());
    out.printf(" , ");
    for (int j = 1; j <= NUM_STATES; ++j) out.printf(j == 1 ? ", State%d" : ",State%d", j);
    out.printf("\n");
    for (int i = 1; i <= NUM_STATES; ++i) {
        out.printf("%s , State%d", nameWithoutLineEnd(stateLabel[i]).c_str(), i);
        for (int j = 1; j <= NUM_STATES; ++j) out.printf(",%g", double(m.rate[i][j]));
        out.printf("\n");
    }
    out.printf("\n\n");
    out.printf("Transition,Rate,Units,C-depend,V-depend\n");
    for (int i = 1; i <= NUM_STATES; ++i)
        for (int j = 1; j <= NUM_STATES; ++j) {
            if (m.rate[i][j] == 0.0f) continue;
            out.printf(" %d--%d, %g, ", i, j, double(m.rate[i][j]));
            bool drug = false;
            for (int c = 1; c <= 6; ++c) drug = drug || (*m.conc[c])[i][j] != 0;
            if (drug) {
                out.printf("M-1 s-1, ");
                for (int c = 1; c <= 6; ++c)
                    if ((*m.conc[c])[i][j] != 0) out.printf("%s", nameWithoutLineEnd(drugName[c]).c_str());
                out.printf(", ");
            } else {
                out.printf(table ? "s-1, , " : "s-1, ,");
            }
            if (m.voltMode[i][j] != 0)
                out.printf("delta=%f,", double(m.volt1[i][j]));
            else
                out.printf(" ,");
            out.printf("\n");
        }
}

}  // namespace

std::string nameWithoutLineEnd(const char* name) {
    std::string s = name ? name : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

void write_2Dparametertable() {
    const std::string path = exportfilename;
    ReplacingFile out(path, "w");
    if (!out.isOpen()) {
        reportOpenFailure(out);
        return;
    }
    GetKValues();
    GetTableKValues();
    GetModValues();
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    kload();

    out.printf("Ionvale v2.\n");
    out.printf("This file is: %s\n", exportfilename);
    out.printf("Exported on (m-d-y) %d-%d-%d at %dhr:%dmin \n\n", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900,
               t.tm_hour, t.tm_min);
    out.printf("Configuration Model file: %s\n", cfgfilename);
    out.printf("%s\n", cfgdescription);

    std::string names;
    for (int s = 1; s <= NUM_STATES; ++s) names += nameWithoutLineEnd(stateLabel[s]).substr(0, kNamesLineWidth) + ",";

    out.printf("2DMODEL\n");
    out.printf("(with limited connections; unidirectional rates in s-1 and M-1s-1)\n");
    writeSection(out, ModelForm{k, kconc, kivolt, kvolt1}, names, false);
    out.printf("\n\n\n\n\n");
    out.printf("3DMODEL\n");
    out.printf("(model with unlimited connections; unidirectional rates in s-1 and M-1s-1)\n");
    writeSection(out, ModelForm{Tk, Tkc, Tkvi, Tkv1}, names, true);
    commitOrReport(out);
}

void ExportAsciiModel(int, int, void*, int) {
    const std::string proposed = derivedFileName(cfgfilename, ".txt");
    std::string path;
    if (ui::fileSelectPopup("", proposed, "*.txt", "Export Model Parameters as ASCII Table", ui::FILE_SAVE, path) ==
        ui::FILE_CANCELLED)
        return;
    if (!copyToBuffer(exportfilename, path)) {
        ui::messagePopup("! File error", "File name too long (at most 259 characters):\n" + path);
        return;
    }
    write_2Dparametertable();
}
UI_MENU_CALLBACK(ExportAsciiModel);

}  // namespace ivale
