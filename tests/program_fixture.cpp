/*
 * Restores the program's globals around every test. At each test's start the listener saves the
 * held trace. Once start-up has allocated the matrices, it also takes an image of the newest
 * parameter layout. keep() adds further byte ranges to that same image. At the test's end the
 * image is put back first, then the held trace. startProgram runs start-up either in full or for a
 * listed set of panels only.
 */
#include "tests/program_fixture.h"

#include <optional>

#include "core/startup.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "shared/held_trace.h"
#include "shared/model_state.h"
#include "shared/panels.h"
#include "shared/parameter_file_parts.h"
#include "shared/ratetable_state.h"

namespace ivale::testing {

namespace {

// Empty between tests, and during a test that starts before allocation until keep() creates it.
std::optional<StateImage>& snapshot() {
    static std::optional<StateImage> kept;
    return kept;
}

// The grid of the trace held at the test's start (none, unless the suite's
// set-up held one), put back with the settings it may differ from.
HeldTrace& heldAtStart() {
    static HeldTrace kept;
    return kept;
}

// The layout reaches into the 20 x 20 matrices and the start occupancies,
// which start-up allocates once per process; before that there is no layout
// to keep, only what keep() is given.
bool stateAllocated() {
    for (const void* p : {static_cast<const void*>(kconc1), static_cast<const void*>(kconc2),
                          static_cast<const void*>(kconc3), static_cast<const void*>(kconc4),
                          static_cast<const void*>(kconc5), static_cast<const void*>(kconc6),
                          static_cast<const void*>(kivolt), static_cast<const void*>(kvolt1),
                          static_cast<const void*>(kvolt2), static_cast<const void*>(Tk),
                          static_cast<const void*>(Tkc1), static_cast<const void*>(Tkc2),
                          static_cast<const void*>(Tkc3), static_cast<const void*>(Tkc4),
                          static_cast<const void*>(Tkc5), static_cast<const void*>(Tkc6),
                          static_cast<const void*>(Tkvi), static_cast<const void*>(Tkv1),
                          static_cast<const void*>(Tkv2), static_cast<const void*>(f_initialconditions)})
        if (p == nullptr) return false;
    return true;
}

}  // namespace

void keep(void* where, std::size_t size) {
    // Before allocation there is no layout image, so an empty one is made to carry just the kept
    // ranges.
    if (!snapshot()) snapshot().emplace();
    snapshot()->add(where, size);
}

void ProgramStateListener::OnTestStart(const ::testing::TestInfo&) {
    heldAtStart() = heldTrace();
    // Dropped first, so no kept range or image from the previous test carries over.
    snapshot().reset();
    if (stateAllocated())
        snapshot() = paramfile::imageOf(paramfile::parameterLayout(paramfile::NEWEST_VERSION));
}

void ProgramStateListener::OnTestEnd(const ::testing::TestInfo&) {
    // Whether or not the test failed, every kept range gets its saved bytes back.
    if (snapshot()) snapshot()->put();
    snapshot().reset();
    putBackHeldTrace(heldAtStart());
}

::testing::AssertionResult startProgram(const ProgramStart& start) {
    initSharedState();
    // An empty folder means the build's run time folder.
    ui::setProgramDirectory(start.folder.empty() ? std::string(IVALE_RUNTIME_DIR) : start.folder);
    if (ui::initRunTime(0, nullptr) != 0) return ::testing::AssertionFailure() << "the run time did not start";
    ui::test::resetPanels();
    if (start.onlyPanels.empty()) {
        if (const int status = loadPanels(); status != 0)
            return ::testing::AssertionFailure() << "the panels did not load (" << status << ")";
        formatTables();
        return ::testing::AssertionSuccess();
    }
    // Zero before the loop: the first listed panel loads with no parent. If its handle is
    // panelHandle, each later panel gets it as parent.
    panelHandle = 0;
    for (const PanelToLoad& p : start.onlyPanels) {
        *p.handle = ui::loadPanel(panelHandle, "model.uir", p.resourceId);
        // Stops at the first failure; panels loaded before it stay loaded.
        if (*p.handle <= 0) return ::testing::AssertionFailure() << "panel " << p.resourceId << " did not load";
    }
    return ::testing::AssertionSuccess();
}

void startRunTime() {
    // The start's result is not checked here.
    if (!ui::runTimeStarted()) ui::initRunTime(0, nullptr);
}

void copyProgramFiles(const std::filesystem::path& folder, std::initializer_list<const char*> also) {
    // The two resource files are always copied; copy_file throws if a name already exists in the
    // folder.
    std::vector<const char*> names{"model.uir", "KEMODEL.UIR"};
    names.insert(names.end(), also.begin(), also.end());
    for (const char* name : names)
        std::filesystem::copy_file(std::filesystem::path(IVALE_RUNTIME_DIR) / name, folder / name);
}

// GoogleTest owns appended listeners and deletes them itself.
void installProgramFixture() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ProgramStateListener);
}

}  // namespace ivale::testing
