// Model table export. See model_table.h.
#include "files/model_table.h"

#include <memory>

#include "fileio/safe_write.h"

namespace ivale {

namespace {

// Each state name in the NAMES line is cut to 17 characters.
constexpr int kNamesLineWidth = 17;   // characters of a state name in the names line
constexpr int N = MODEL_TABLE_STATES;

// Writes one form as an N x N rate matrix, row and column 0 unused, then one transition line for
// each nonzero rate, in row-major order; `table` changes only the spacing after "s-1".
void writeSection(ReplacingFile& out, const ModelTable& t, const ModelTableForm& m, const std::string& names,
                  bool table) {
    out.printf("NAMES , ,%s\n", names.c_str());
    out.printf(" , ");
    // The header's first cell is ", State1" and the rest ",StateN", so the columns line up under
    // the two leading cells of each row.
    for (int j = 1; j <= N; ++j) out.printf(j == 1 ? ", State%d" : ",State%d", j);
    out.printf("\n");
    for (int i = 1; i <= N; ++i) {
        out.printf("%s , State%d", nameWithoutLineEnd(t.stateLabels[i].c_str()).c_str(), i);
        for (int j = 1; j <= N; ++j) out.printf(",%g", double(m.rate[i][j]));
        out.printf("\n");
    }
    out.printf("\n\n");
    out.printf("Transition,Rate,Units,C-depend,V-depend\n");
    for (int i = 1; i <= N; ++i)
        for (int j = 1; j <= N; ++j) {
            if (m.rate[i][j] == 0.0f) continue;
            out.printf(" %d--%d, %g, ", i, j, double(m.rate[i][j]));
            bool drug = false;
            // A transition counts as concentration-dependent when any of drugs 1..6 has a nonzero
            // entry; the names of all such drugs are then printed back to back.
            for (int c = 1; c <= MODEL_TABLE_DRUGS; ++c) drug = drug || m.conc[c][i][j] != 0;
            if (drug) {
                out.printf("M-1 s-1, ");
                for (int c = 1; c <= MODEL_TABLE_DRUGS; ++c)
                    if (m.conc[c][i][j] != 0) out.printf("%s", nameWithoutLineEnd(t.drugNames[c].c_str()).c_str());
                out.printf(", ");
            } else {
                out.printf(table ? "s-1, , " : "s-1, ,");
            }
            // A nonzero voltMode writes the transition's volt1 value as delta; otherwise the
            // column is left empty.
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

WriteResult writeModelTable(const std::string& path, const std::function<void(ModelTable&)>& gather) {
    ReplacingFile out(path, "w");
    if (!out.isOpen()) return WriteResult::openFailure(out);
    // The model sits on the heap: its two forms hold 8,820 array entries.
    const auto model = std::make_unique<ModelTable>();
    ModelTable& t = *model;
    gather(t);
    const std::tm& time = t.exported;

    out.printf("Ionvale v2.\n");
    out.printf("This file is: %s\n", t.exportFile.c_str());
    // tm_mon counts from 0 and tm_year from 1900, hence the +1 and +1900.
    out.printf("Exported on (m-d-y) %d-%d-%d at %dhr:%dmin \n\n", time.tm_mon + 1, time.tm_mday,
               time.tm_year + 1900, time.tm_hour, time.tm_min);
    out.printf("Configuration Model file: %s\n", t.parameterFile.c_str());
    out.printf("%s\n", t.description.c_str());

    std::string names;
    // The names line is built once and shared by both sections.
    for (int s = 1; s <= N; ++s) names += nameWithoutLineEnd(t.stateLabels[s].c_str()).substr(0, kNamesLineWidth) + ",";

    out.printf("2DMODEL\n");
    out.printf("(with limited connections; unidirectional rates in s-1 and M-1s-1)\n");
    writeSection(out, t, t.grid, names, false);
    out.printf("\n\n\n\n\n");
    out.printf("3DMODEL\n");
    out.printf("(model with unlimited connections; unidirectional rates in s-1 and M-1s-1)\n");
    writeSection(out, t, t.table, names, true);
    return WriteResult::committed(out);
}

}  // namespace ivale
