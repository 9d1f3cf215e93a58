// A Monte Carlo run exported as a QUB DWT file and imported again gives the
// run's openings and closings, dwell for dwell, whatever the amplitude class
// of the open states: the published AChR-CH82 scheme, whose state 1 is open
// (so its class is 1, the number that tags closed dwells in the list).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/montecarlo.h"
#include "singlechannel/dwell_imports.h"
#include "singlechannel/dwell_list_files.h"
#include "singlechannel/sc_state.h"
#include "shared/shared_state.h"
#include "tests/core/run/run_fixture.h"

namespace ivale {
namespace {

namespace uit = ui::test;

constexpr int CH82 = 100;   // its code in the published-model list

// Messages shown (file dialogs aside): their titles start with "!".
int messagesShown() {
    int n = 0;
    for (const auto& p : uit::popups()) n += !p.title.empty() && p.title[0] == '!';
    return n;
}

std::vector<float> listOf(const float* list, float count) {
    return std::vector<float>(list, list + static_cast<int>(count));
}

// The lists a run leaves equal the lists its export reads back as, to the
// six decimals of the file.
void expectSameDwells(const std::vector<float>& run, const std::vector<float>& read) {
    ASSERT_EQ(run.size(), read.size());
    for (std::size_t i = 0; i < run.size(); ++i) EXPECT_NEAR(read[i], run[i], 1e-6 + 1e-6 * run[i]) << i;
}

class DwtExport : public RunFixture {
protected:
    void TearDown() override {
        ui::hidePanel(panelHandlePubMod);
        uit::clearAnswers();
        RunFixture::TearDown();
    }
};

TEST_F(DwtExport, MonteCarloRunOfAModelWithState1OpenReadsBackItsOpeningsAndClosings) {
    choosePublishedModel(CH82);
    uit::userSetValue(panelHandle, MAIN_METHOD, 1);   // Monte Carlo
    f_openres = f_closedres = 0.0f;                    // no resolution imposed on import
    DWT_All = DWT_Po = DWT_Act = DWT_IO = DWT_LO = 0;  // no derived files
    for (int channels : {1, 20}) {
        for (double seed : {1234.0, 777.0, 31.0}) {
            SCOPED_TRACE(std::to_string(channels) + " channels, seed " + std::to_string(seed));
            uit::userSetValue(panelHandle, MAIN_NUMCHANNELS, channels);
            seed1 = seed;
            seed2 = seed + 1111.0;
            seed3 = seed + 2222.0;
            uit::clearPopups();
            uit::fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
            ASSERT_EQ(messagesShown(), 0) << uit::lastPopup().text;
            ASSERT_NE(monitoredstate[1], 0);          // state 1 is open ...
            ASSERT_EQ(i_class_amp[1], 1);             // ... of amplitude class 1
            const std::vector<float> opens = listOf(f_opentimes, f_numopens);
            const std::vector<float> closes = listOf(f_closedtimes, f_numcloses);
            ASSERT_GT(opens.size(), 1u);
            ASSERT_GT(closes.size(), 0u);
            // No open dwell of the list shares the closed dwells' tag.
            int openEntries = 0, closedEntries = 0;
            for (int i = 0; i < i_numdwt; ++i) {
                const float tag = f_dwtfile[1][i];
                if (tag == DWT_CLOSED) ++closedEntries;
                else if (tag > DWT_CLOSED) ++openEntries;
            }
            EXPECT_EQ(closedEntries, int(closes.size()));
            EXPECT_GE(openEntries, int(opens.size()));

            // Tools > Export DWT File, then the DWT import of the same file.
            const std::string file = path("run" + std::to_string(channels) + "_" + std::to_string(int(seed)) + ".dwt");
            uit::queueFile(file, true);
            FxnExportDWTFile(0, 0, nullptr, 0);
            ASSERT_EQ(messagesShown(), 0) << uit::lastPopup().text;
            std::fill(f_opentimes, f_opentimes + 10, -1.0f);
            f_numopens = f_numcloses = 0.0f;
            ASSERT_EQ(importdwtfile(file.c_str(), 1), 0);
            EXPECT_EQ(messagesShown(), 0) << uit::lastPopup().text;
            EXPECT_EQ(f_numopens, float(opens.size()));
            EXPECT_EQ(f_numcloses, float(closes.size()));
            expectSameDwells(opens, listOf(f_opentimes, f_numopens));
            expectSameDwells(closes, listOf(f_closedtimes, f_numcloses));
        }
    }
}

}  // namespace
}  // namespace ivale
