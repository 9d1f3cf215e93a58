// The failed-write path of every trace and analysis export: with the device
// of the target full, each export says so under "! File error" naming the
// file and the system's reason, and leaves the file as it was before (an
// appended export cuts itself back out, a replacing one never touches the old
// file) with no stray temporary file beside it, and no file at all where
// there was none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "shared/traces.h"
#include "singlechannel/pair_files.h"
#include "analysis/analysis_exports.h"
#include "singlechannel/sc_exports.h"
#include "singlechannel/sc_state.h"
#include "tests/analysis/analysis_fixture.h"
#include "tests/files/write_failures.h"

namespace ivale {
namespace {

using ui::test::fireEvent;

class ExportFailureTest : public AnalysisFixture {
protected:
    static std::string read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static std::string write(const std::string& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

    void SetUp() override {
        AnalysisFixture::SetUp();
        loadResponse();
        // A fitted curve, an average store and dwell lists to export.
        i_numfitplotpts = 2000;
        for (int i = 0; i < i_numfitplotpts; ++i) xarray[i] = static_cast<float>(i), yarray[i] = 1.0f + i;
        ui::setGraphCursor(panelHandleWave, WAVE_COMPRESSED, 1, 0.0, 0.0);
        ui::setGraphCursor(panelHandleWave, WAVE_COMPRESSED, 2, 5000.0, 0.0);
        wavenumaveragetraces = 1;
        for (int j = 0; j < 5000; ++j) waveaveragearray[j] = wavecounterarray[j] = wavenormalizearray[j] = 1.0f;
        for (int i = 0; i < 3000; ++i) f_opentimes[i] = f_closedtimes[i] = f_latencies[i] = 0.5f + i;
        f_numopens = f_numcloses = f_numlatencies = 3000.0f;
        exportopenhisto = 1;
        exportclosedhisto = 0;
        open_histogram_interval = 500;
        for (int j = 0; j <= 500; ++j) openhistogramArray[j] = 3.0f, openxarray[j] = 0.1f * (j + 1);
        for (int i = 1; i <= ul_length; ++i) f_ave1[i] = 1.0f, f_var1[i] = 2.0f;
    }
};

struct ExportCase {
    const char* name;
    const char* file;   // the file the export writes first
    std::function<void(const std::string& file)> run;
    const char* message;   // start of the report, followed by the path; null: the path anywhere in it
};

TEST_F(ExportFailureTest, EveryExportReportsAFullDeviceAndKeepsTheOldFile) {
    // The file is chosen in the dialog; an export that replaces it is let
    // (one that appends is not asked).
    auto chooseAndFire = [](int panel, int control) {
        return [panel, control](const std::string& file) {
            ui::test::queueFile(file);
            ui::test::queueYes();
            fireEvent(panel, control, ui::EVENT_COMMIT);
            ui::test::clearAnswers();
        };
    };
    auto into = [](auto exporter) {
        return [exporter](const std::string& file) { exporter(file.c_str()); };
    };
    const ExportCase cases[] = {
        {"trace export", "trace.asc", chooseAndFire(panelHandleAn, ANALYSIS_EXPORTTRACE), "Could not write "},
        {"fitted curve", "fit.asc", chooseAndFire(panelHandleAn, ANALYSIS_EXPORTFIT), "Could not write "},
        {"wave trace", "wave.asc", chooseAndFire(panelHandleWave, WAVE_EXPORTTRACE), nullptr},
        {"wave average", "wave.ave", chooseAndFire(panelHandleWave, WAVE_EXPORTAVERAGE), nullptr},
        {"wave normalised", "wave.nrm", chooseAndFire(panelHandleWave, WAVE_EXPORTNORM), nullptr},
        {"histogram", "dwell.f-o", [](const std::string& file) {
             exporthistogram((file.substr(0, file.size() - 4) + ".his").c_str());
         }, "Could not write "},
        {"single-channel fit curve", "fit.sc", into(exportscfit), "Could not write "},
        {"dwell lists", "dwell.ops", [](const std::string& file) {
             exportopentimes((file.substr(0, file.size() - 4) + ".dat").c_str());
         }, "Could not write "},
        {"closed times", "closed.sht", into(exportclosedtimes), "Could not write "},
        {"latencies", "lat.lat", into(exportlatencies), "Could not write "},
        {"mean and variance", "series.var", into(exportvariance), "Could not write "},
        {"two columns", "spectrum.asc", [](const std::string& file) {
             twocolumnasciiwrite(xarray, yarray, file.c_str(), 2000);
         }, nullptr},
    };
    int folder = 0;
    for (const ExportCase& c : cases)
        for (const bool existed : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (existed ? ", over an old file" : ", under a new name"));
            const std::string disk = path("disk" + std::to_string(++folder));
            testing::FullDisk device(disk, 1);
            const std::string file = disk + "/" + c.file;
            if (existed) write(file, "old contents\n");
            const std::vector<std::string> before = device.names();
            device.fill();
            ui::test::clearPopups();
            c.run(file);
            device.release();

            if (existed) {
                const std::string after = read(file);
                EXPECT_TRUE(after == "old contents\n") << after.size() << " bytes: " << after.substr(0, 40);
            }
            EXPECT_EQ(device.names(), before) << "no file left where there was none";
            ASSERT_EQ(popupsTitled("! File error"), 1);
            const std::string text = ui::test::lastPopup().text;
            EXPECT_NE(text.find(file), std::string::npos) << text;
            // The system's reason, not a guess.
            const std::string reason =
                std::strerror(std::string(device.kind()) == "memory file system" ? ENOSPC : EFBIG);
            EXPECT_NE(text.find(reason), std::string::npos) << text;
            if (c.message) {
                EXPECT_EQ(text.rfind(std::string(c.message) + file + " completely", 0), 0u) << text;
            }
        }
}

// The same trace export goes through once there is room again: the failed
// attempt left nothing behind that the next one would follow.
TEST_F(ExportFailureTest, TraceExportAfterAFailedOneAppendsOneWholeBlock) {
    testing::FullDisk device(path("disk"), 1);
    const std::string file = write(path("disk") + "/trace.asc", "old contents\n");
    device.fill();
    ui::test::queueFile(file);
    fireEvent(panelHandleAn, ANALYSIS_EXPORTTRACE, ui::EVENT_COMMIT);
    device.release();
    ui::test::queueFile(file);
    fireEvent(panelHandleAn, ANALYSIS_EXPORTTRACE, ui::EVENT_COMMIT);
    const std::string text = read(file);
    EXPECT_EQ(text.rfind("old contents\n0.01\n", 0), 0u);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 1 + ul_length);
}

}  // namespace
}  // namespace ivale
