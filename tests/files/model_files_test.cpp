// Model table export and QUB model files.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/settings_panels.h"
#include "shared/shared_state.h"
#include "core/model_table_export.h"
#include "ratetable/qub_model_commands.h"
#include "shared/files_state.h"
#include "model/conductances.h"
#include "model/grid_model.h"
#include "ratetable/rate_table.h"
#include "shared/ratetable_state.h"
#include "tests/files/panels_fixture.h"
#include "tests/files/write_failures.h"

namespace ivale {
namespace {

using testing::readText;

// Splits text at each '\n' with getline, so a final line end adds no empty entry and a last line
// without one is still kept; a '\r' before the line end stays in the entry.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Fixture that starts every test from an empty model: each state's label, switch, initial
// occupancy, conductance and all rate matrices are cleared, with 31 grid rates and six drug names,
// before the Set* calls run on the cleared arrays.
class ModelFileTest : public testing::PanelsTest {
protected:
    void SetUp() override {
        PanelsTest::SetUp();
        // State arrays are indexed from 1 up to NUM_STATES inclusive, so index 0 is never touched
        // here.
        for (int i = 1; i <= NUM_STATES; ++i) {
            stateLabel[i][0] = '\0';
            setStateSwitch(i, 0);
            f_initialconditions[i] = 0.0f;
            conductance[i] = 0.0f;
            for (int j = 1; j <= NUM_STATES; ++j) {
                Tk[i][j] = 0.0f;
                Tkv1[i][j] = 0.0f;
                Tkvi[i][j] = 0;
                // Tkc[c] points to one matrix of concentration flags; all six matrices are cleared
                // cell by cell.
                for (int c = 1; c <= 6; ++c) (*Tkc[c])[i][j] = 0;
            }
        }
        for (int n = 1; n <= 31; ++n) *gridRateOn[n] = *gridRateOff[n] = 0.0;
        for (int c = 1; c <= 6; ++c) drugName[c][0] = '\0';
        // MDL_FILE 0 and i_ModelInterface 1 are the starting values; the import test expects them
        // to become 1 and 0, so an import's effect on them can be seen.
        MDL_FILE = 0;
        i_ModelInterface = 1;
        SetInitProbs();
        SetConductances();
        SetTableKValues();
    }
};

TEST_F(ModelFileTest, ModelTableOfASmallModel) {
    // The label's line end must not reach the export: row labels and the NAMES line show plain
    // "Closed".
    std::strcpy(State1Label, "Closed\n");   // as read from a parameter file
    std::strcpy(State2Label, "Open");       // as typed on the panel
    setStateSwitch(1, 1);
    setStateSwitch(2, 1);
    K1on = 100.0;
    K1off = 500.0;
    // State 3 is switched off, so K2on does not reach the matrix: the State3 row stays all 0.
    K2on = 42.0;   // state 3 is off: no transition, 0 in the matrix
    SetKValues();
    std::strcpy(c_drug1, "ACh\n");
    std::strcpy(c_drug3, "Ca");
    Tk[1][2] = 200.0f;
    Tkc1[1][2] = 1;
    Tkc3[1][2] = 1;
    Tkvi[1][2] = 1;
    Tkv1[1][2] = 0.5f;
    Tk[2][1] = 500.0f;
    // The Tk, Tkc and Tkv tables filled above feed the 3DMODEL part; the 2DMODEL part comes from
    // the K values set by SetKValues.
    SetTableKValues();
    ASSERT_TRUE(copyToBuffer(cfgfilename, "/models/two.mod"));
    std::strcpy(cfgdescription, "two states");
    const std::string path = tmp.path("two.txt");
    ASSERT_TRUE(copyToBuffer(exportfilename, path));
    write_2Dparametertable();

    const auto lines = linesOf(readText(path));
    ASSERT_EQ(69u, lines.size());
    std::string zeros;
    // The matrix always has 20 columns, so states 3 to 20 add 18 zeros to each row; the NAMES line
    // likewise ends with 18 empty names.
    for (int j = 3; j <= 20; ++j) zeros += ",0";
    std::string empties(18, ',');
    std::string columns = " , , State1";
    for (int j = 2; j <= 20; ++j) columns += ",State" + std::to_string(j);
    EXPECT_EQ("Ionvale v2.", lines[0]);
    EXPECT_EQ("This file is: " + path, lines[1]);
    // Only the prefix is checked because the export date changes from run to run.
    EXPECT_EQ(0u, lines[2].find("Exported on (m-d-y) "));
    EXPECT_EQ("Configuration Model file: /models/two.mod", lines[4]);
    EXPECT_EQ("two states", lines[5]);
    EXPECT_EQ("2DMODEL", lines[6]);
    EXPECT_EQ("NAMES , ,Closed,Open," + empties, lines[8]);
    EXPECT_EQ(columns, lines[9]);
    // Row i, column j holds the rate from state i to state j: K1on (100) lands at 1 to 2 and K1off
    // (500) at 2 to 1.
    EXPECT_EQ("Closed , State1,0,100" + zeros, lines[10]);
    EXPECT_EQ("Open , State2,500,0" + zeros, lines[11]);
    EXPECT_EQ(" , State3,0,0" + zeros, lines[12]);
    EXPECT_EQ("Transition,Rate,Units,C-depend,V-depend", lines[32]);
    // Only nonzero rates are listed, one per line as "from--to".
    EXPECT_EQ(" 1--2, 100, s-1, , ,", lines[33]);
    EXPECT_EQ(" 2--1, 500, s-1, , ,", lines[34]);
    EXPECT_EQ("3DMODEL", lines[40]);
    EXPECT_EQ("NAMES , ,Closed,Open," + empties, lines[42]);
    EXPECT_EQ("Closed , State1,0,200" + zeros, lines[44]);
    // A concentration-dependent rate is written in M-1 s-1, its C-depend column joins the names of
    // the flagged drugs (ACh and Ca, with the line end dropped), and since Tkvi is set the
    // V-depend column shows Tkv1 as delta.
    EXPECT_EQ(" 1--2, 200, M-1 s-1, AChCa, delta=0.500000,", lines[67]);
    // A 3D rate without voltage dependence leaves its V-depend cell as two spaces, unlike the 2D
    // list.
    EXPECT_EQ(" 2--1, 500, s-1, ,  ,", lines[68]);
}

TEST_F(ModelFileTest, ModelTableNamesLineCutsLongNames) {
    std::strcpy(State1Label, "ABCDEFGHIJKLMNOPQR\n");   // 18 characters and a line end
    SetKValues();
    ASSERT_TRUE(copyToBuffer(exportfilename, tmp.path("long.txt")));
    write_2Dparametertable();
    const auto lines = linesOf(readText(tmp.path("long.txt")));
    EXPECT_EQ(0u, lines[8].find("NAMES , ,ABCDEFGHIJKLMNOPQ,,"));
    EXPECT_EQ(0u, lines[10].find("ABCDEFGHIJKLMNOPQR , State1,"));
}

// The four-state linear scheme 1-2-3-4 with a conductance in state 4 only.
void linearScheme() {
    // Index 0 is unused, so forward[s] is the rate from s to s+1 and backward[s] the rate back:
    // Tk[1][2] = 100.5, Tk[2][1] = 10.
    const float forward[] = {0, 100.5f, 2000.0f, 35.25f};
    const float backward[] = {0, 10.0f, 300.75f, 4.5f};
    for (int s = 1; s <= 3; ++s) {
        Tk[s][s + 1] = forward[s];
        Tk[s + 1][s] = backward[s];
    }
    // Only 2 to 3 is voltage dependent; 1 to 2 carries the first concentration flag.
    Tkv1[2][3] = 0.75f;
    Tkvi[2][3] = 1;
    Tkc1[1][2] = 1;
    // At a holding of -60 against a reversal of 0, this conductance is written as class 1 with
    // amplitude 1.2.
    conductance[4] = 20.0f;
    f_initialconditions[1] = 0.25f;
    f_initialconditions[2] = 0.75f;
    f_voltage = -60.0f;
    f_voltage_rev = 0.0f;
    // The event count is written as the file's channel count.
    ul_numevents = 7;
    SetConductances();
    SetInitProbs();
    SetTableKValues();
}

// An export that fails on a full disk is no export: the rate table's state
// switches stay as the user had them (a state switched on that takes no
// part in any rate stays on), and the failure is said.
TEST_F(ModelFileTest, QubExportThatFailsLeavesTheStateSwitches) {
    linearScheme();
    // State 7 is on but joined by no rate, so a written export switches it off.
    TkiSonoff[7] = 1;   // on, but in no rate
    // The snapshot includes index 0 so the whole array is compared.
    const std::vector<int> before(TkiSonoff, TkiSonoff + NUM_STATES + 1);
    const std::string folder = tmp.path("disk");
    {
        testing::FullDisk disk(folder, 1);
        SCOPED_TRACE(disk.kind());
        disk.fill();
        // Cleared so that the check below sees only the failing export's message.
        ui::test::clearPopups();
        EXPECT_FALSE(exportQubModel(folder + "/full.mdl"));
        disk.release();
        EXPECT_FALSE(ui::test::popups().empty());
        EXPECT_EQ(std::vector<int>(TkiSonoff, TkiSonoff + NUM_STATES + 1), before);
    }
    // Written, the file's states are those that take part.
    ASSERT_TRUE(exportQubModel(tmp.path("written.mdl")));
    // Once the file is written, the switches follow the states that take part: 7 goes off and 4 is
    // on.
    EXPECT_EQ(TkiSonoff[7], 0);
    EXPECT_EQ(TkiSonoff[4], 1);
}

TEST_F(ModelFileTest, QubExportThenImportGivesTheSameRateTable) {
    linearScheme();
    const std::string path = tmp.path("lin.mdl");
    ASSERT_TRUE(exportQubModel(path));
    const auto lines = linesOf(readText(path));
    // States that take part are numbered in the order written, with x positions 10, 30, 50 and 70;
    // class 0 has amplitude 0 and holds every state but 4.
    const std::vector<std::string> expected = {
        "7 Number of Channels",
        "2 Number of Classes",
        "Amp Sd Color (conductance info)",
        "0.000000 1.000000 0",
        "1.200000 1.000000 1",
        "4 Number of States",
        "Pr Color x y (state info)",
        "0.250000 0 10 20 ",
        "0.750000 0 30 20 ",
        "0.000000 0 50 20 ",
        "0.000000 1 70 20 ",
        "3 Number of Connections",
        "1 2 100.500000 0.000000 1 10.000000 0.000000 0 ",
        "2 3 2000.000000 0.750000 0 300.750000 0.000000 0 ",
        "3 4 35.250000 0.000000 0 4.500000 0.000000 0 ",
        "0 Number of Constrain Parameters",
        "itype->0:fix a  1:scale a  2:loop  3:fix b  4:scale b",
        "itype\tstate index:",
    };
    EXPECT_EQ(expected, lines);

    // Import into a different model.
    float tk[21][21], tv[21][21];
    int tc[21][21], ti[21][21];
    for (int i = 1; i <= NUM_STATES; ++i)
        for (int j = 1; j <= NUM_STATES; ++j) {
            tk[i][j] = Tk[i][j];
            tv[i][j] = Tkv1[i][j];
            tc[i][j] = Tkc1[i][j];
            ti[i][j] = Tkvi[i][j];
            Tk[i][j] = 9.0f;
            Tkc2[i][j] = 1;
        }
    // Conductance and channel count are changed so the import has to restore them from the file.
    conductance[4] = 0.0f;
    ul_numevents = 1;
    ASSERT_TRUE(importQubModel(path));
    for (int i = 1; i <= NUM_STATES; ++i)
        for (int j = 1; j <= NUM_STATES; ++j) {
            EXPECT_FLOAT_EQ(tk[i][j], Tk[i][j]) << i << "," << j;
            EXPECT_FLOAT_EQ(tv[i][j], Tkv1[i][j]);
            EXPECT_EQ(tc[i][j], Tkc1[i][j]);
            EXPECT_EQ(ti[i][j], Tkvi[i][j]);
            EXPECT_EQ(0, Tkc2[i][j]);
        }
    EXPECT_FLOAT_EQ(20.0f, conductance[4]);
    EXPECT_FLOAT_EQ(0.0f, conductance[1]);
    EXPECT_FLOAT_EQ(0.25f, f_initialconditions[1]);
    EXPECT_FLOAT_EQ(0.75f, f_initialconditions[2]);
    EXPECT_EQ(7, ul_numevents);
    // A successful import sets MDL_FILE to 1 and i_ModelInterface to 0.
    EXPECT_EQ(1, MDL_FILE);
    EXPECT_EQ(0, i_ModelInterface);
    EXPECT_EQ(0, iS1onoff);

    // A second export writes the positions read from the file.
    ASSERT_TRUE(exportQubModel(tmp.path("again.mdl")));
    EXPECT_EQ(readText(path), readText(tmp.path("again.mdl")));
}

TEST_F(ModelFileTest, QubExportNumbersOnlyTheStatesThatTakePart) {
    // Only states 1 and 3 take part, so the file renumbers them as 1 and 2 and the single
    // connection has a forward rate of 0 and a backward rate of 50.
    Tk[3][1] = 50.0f;   // joined only by the rate from 3 to 1
    SetTableKValues();
    conductance[3] = 10.0f;
    SetConductances();
    f_voltage = 0.0f;
    f_voltage_rev = 0.0f;
    ASSERT_TRUE(exportQubModel(tmp.path("pair.mdl")));
    const auto lines = linesOf(readText(tmp.path("pair.mdl")));
    EXPECT_EQ("0.000000 1.000000 1", lines[4]) << "holding equals reversal: amplitude 0";
    EXPECT_EQ("2 Number of States", lines[5]);
    EXPECT_EQ("1 Number of Connections", lines[9]);
    EXPECT_EQ("1 2 0.000000 0.000000 0 50.000000 0.000000 0 ", lines[10]);
    f_voltage = -50.0f;
    ASSERT_TRUE(importQubModel(tmp.path("pair.mdl")));
    // The import writes into states 1 and 2, so the rate lands at Tk[2][1] and the old Tk[3][1] is
    // cleared.
    EXPECT_FLOAT_EQ(50.0f, Tk[2][1]);
    EXPECT_FLOAT_EQ(0.0f, Tk[3][1]);
    EXPECT_FLOAT_EQ(1.0f, f_initialconditions[1]) << "all occupancies 0: state 1 starts";
}

TEST_F(ModelFileTest, RefusedQubFilesLeaveTheModelAsItWas) {
    const std::string good =
        "1 Number of Channels\n1 Number of Classes\nAmp Sd Color\n1.0 1.0 0\n2 Number of States\nPr Color x y\n"
        "1.0 0 10 20\n0.0 0 30 20\n1 Number of Connections\n1 2 10.0 0.0 0 20.0 0.0 0\n";
    // Each case replaces the first occurrence of `from` in the good file.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    struct Case {
        const char* name;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"empty", ""},
        {"truncated", good.substr(0, good.find("1 Number of Connections"))},
        {"no channel count", replaced("1 Number of Channels", "channels")},
        {"too many states", replaced("2 Number of States", "25 Number of States")},
        {"too many classes", replaced("1 Number of Classes", "21 Number of Classes")},
        {"state outside the file", replaced("1 2 10.0", "1 7 10.0")},
        {"rate not a number", replaced("1 2 10.0", "1 2 ten")},
        {"rate infinite", replaced("1 2 10.0", "1 2 inf")},
        {"state line short", replaced("0.0 0 30 20", "0.0 0")},
        {"conductance beyond a float", replaced("1.0 1.0 0", "3e38 1.0 0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::resetHeadless();
        f_voltage = -60.0f;   // class amplitudes give conductances
        f_voltage_rev = 0.0f;
        // Values that a refused import must leave untouched, set again before each case after
        // resetHeadless.
        Tk[4][5] = 3.0f;
        conductance[5] = 8.0f;
        i_ModelInterface = 1;
        EXPECT_FALSE(importQubModel(tmp.writeText("bad.mdl", c.text)));
        EXPECT_FLOAT_EQ(3.0f, Tk[4][5]);
        EXPECT_FLOAT_EQ(8.0f, conductance[5]);
        EXPECT_EQ(1, i_ModelInterface);
        // Each refusal shows exactly one popup titled "! File error".
        ASSERT_EQ(1u, ui::test::popups().size());
        EXPECT_EQ("! File error", ui::test::popups()[0].title);
    }
    // A cancelled import changes nothing either.
    ui::test::queueCancel();
    FxnImportQUB_MDL(0, 0, nullptr, 0);
    EXPECT_FLOAT_EQ(3.0f, Tk[4][5]);
    EXPECT_EQ(1, i_ModelInterface);
}

}  // namespace
}  // namespace ivale
