// Settings kept from one start of the program to the next (window geometry,
// the last folder of each kind of file). The program keeps them in the front
// end's store (Qt: the user's configuration folder); until it asks for that,
// as in the tests, they live in memory for the run only.
#include <map>

#include "platform/ui/runtime.h"
#include "platform/ui/ui_test.h"

namespace ivale::ui {

using namespace detail;

namespace {

struct SettingsState {
    bool stored = false;
    std::map<std::string, std::string> memory;
};

SettingsState& settingsState() {
    static SettingsState s;
    return s;
}

}  // namespace

void keepSettingsAcrossStarts() { settingsState().stored = true; }

std::string setting(const std::string& key) {
    SettingsState& s = settingsState();
    if (s.stored) {
        std::string value;
        return frontend()->storedSetting(key, value) ? value : std::string();
    }
    auto it = s.memory.find(key);
    return it == s.memory.end() ? std::string() : it->second;
}

void storeSetting(const std::string& key, const std::string& value) {
    SettingsState& s = settingsState();
    if (s.stored) frontend()->storeSetting(key, value);
    else s.memory[key] = value;
}

namespace test {

void forgetSettings() { settingsState().memory.clear(); }

}  // namespace test
}  // namespace ivale::ui
