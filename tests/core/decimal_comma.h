// The program under a decimal-comma locale, as the headless and the Qt front
// end start it: start-up (the panel resource files and a parameter file
// named on the command line), a parameter file saved and read again and the
// trace exported as text, all with the numbers a start under the "C" locale
// reads and writes, and points in the files. Each test program runs the
// flow once, after setting the locale its own way.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include <unistd.h>

#include "core/startup.h"
#include "files/ascii_traces.h"
#include "shared/parameter_commands.h"
#include "shared/shared_state.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "tests/comma_locale.h"
#include "tests/program_fixture.h"
#include "tests/temp_folder.h"

namespace ivale::testing {

// A number written with a decimal comma ("0,25"; not "1, 2").
inline bool holdsDecimalComma(const std::string& text) {
    static const std::regex comma("[0-9],[0-9]");
    return std::regex_search(text, comma);
}

class DecimalCommaTest : public ::testing::Test {
protected:
    void SetUp() override {
        comma = commaLocale();
        ASSERT_TRUE(comma.failure.empty()) << comma.failure;
        if (comma.name.empty()) GTEST_SKIP() << comma.skipReason;
        copyProgramFiles(dir.dir(), {"AChR-CH82.mod"});
        model = dir.path("AChR-CH82.mod");
        ui::setProgramDirectory(dir.dir().string());
        ui::test::clearAnswers();
    }
    void TearDown() override {
        ui::test::resetPanels();
        ui::setProgramDirectory(IVALE_RUNTIME_DIR);
        std::setlocale(LC_ALL, "C");
    }

    // The trace exported: values and an interval that a comma would spoil.
    TextTraceData exportedTrace(bool atf) const {
        static const float values[] = {0.25f, -1.5f, 1234.5f, 3.0e-5f};
        TextTraceData d;
        d.values = values;
        d.count = 4;
        d.intervalMs = 0.05f;
        d.atf = atf;
        d.title = "Current (pA)";
        return d;
    }
    std::string exportText(const std::string& name, bool atf) const {
        const WriteResult written = writeTextTrace(dir.path(name), [&] { return exportedTrace(atf); });
        EXPECT_TRUE(written) << name;
        return readText(dir.path(name));
    }

    // Starts the program with the published model on the command line (the
    // locale set by the caller), then saves, reads and exports under a
    // decimal-comma LC_NUMERIC set once more after start-up, as any later
    // setlocale could; and the same again under the "C" locale.
    void startSaveReadAndExport() {
        static char program[] = "Ivale";
        std::string modelArgument = model;
        char* argv[] = {program, modelArgument.data(), nullptr};
        ASSERT_EQ(startup(2, argv), 0) << ui::lastLoadFailure();
        ASSERT_EQ(std::string(cfgfilename), model);
        // The run time keeps numbers to the point for the program's own
        // conversions, and leaves the other categories to the environment.
        EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
        EXPECT_EQ(std::string(std::setlocale(LC_CTYPE, nullptr)), comma.name);

        ASSERT_NE(std::setlocale(LC_NUMERIC, comma.name.c_str()), nullptr);
        ASSERT_TRUE(saveParameterFileAs(dir.path("comma.mod")));
        const std::string savedUnderComma = readText(dir.path("comma.mod"));
        const std::string atfUnderComma = exportText("comma.atf", true);
        const std::string textUnderComma = exportText("comma.txt", false);
        ASSERT_TRUE(readNamedParameterFile(dir.path("comma.mod")));
        std::string readUnderComma, why;
        ASSERT_TRUE(paramfile::formatParameterFile(readUnderComma, why)) << why;

        std::setlocale(LC_ALL, "C");
        ASSERT_TRUE(readNamedParameterFile(model));
        std::string readUnderC;
        ASSERT_TRUE(paramfile::formatParameterFile(readUnderC, why)) << why;
        // The model read at start-up, saved and read again under the comma
        // is the model read under "C"; the files are those "C" writes.
        EXPECT_EQ(readUnderComma, readUnderC);
        ASSERT_TRUE(saveParameterFileAs(dir.path("c.mod")));
        EXPECT_EQ(savedUnderComma, readText(dir.path("c.mod")));
        EXPECT_EQ(atfUnderComma, exportText("c.atf", true));
        EXPECT_EQ(textUnderComma, exportText("c.txt", false));
        for (const std::string* text : {&savedUnderComma, &atfUnderComma, &textUnderComma}) {
            EXPECT_FALSE(holdsDecimalComma(*text)) << *text;
            EXPECT_NE(text->find('.'), std::string::npos);
        }
        EXPECT_NE(textUnderComma.find("2.500000e-01"), std::string::npos) << textUnderComma;
        EXPECT_NE(atfUnderComma.find("1.234500e+03"), std::string::npos) << atfUnderComma;
    }

    TempFolder dir;
    CommaLocale comma;
    std::string model;
};

}  // namespace ivale::testing
