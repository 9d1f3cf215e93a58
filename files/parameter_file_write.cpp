// The parameter-file writer: the newest layout, saved through a temporary
// file that replaces the old one only when everything was written.
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "analysis/analysis_panel.h"
#include "analysis/analysis_state.h"
#include "core/settings_panels.h"
#include "shared/shared_state.h"
#include "model/grid_model.h"
#include "model/loop_constraints.h"
#include "model/rate_constraints.h"
#include "ratetable/rate_table.h"
#include "shared/files_state.h"
#include "shared/io_error.h"
#include "files/parameter_file.h"
#include "files/parameter_layout.h"
#include "fileio/safe_write.h"
#include "fitlimits/wave_parameter_list.h"
#include "model_uir.h"
#include "platform/ui/ui.h"

namespace ivale {

namespace paramfile {

namespace {

// A number written with the file's conversion must read back as the same
// value; when it would not (a rate of 4e-7 s-1 is "0.000000" in six
// decimals) or would make a needlessly long line, the shortest text that
// reads back exactly is written instead. Every reader of the format takes
// either form.
constexpr std::size_t LONGEST_NUMBER = 24;

template <typename T>
bool readsBackAs(std::string_view text, T value) {
    T back{};
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), back);
    return ec == std::errc() && ptr == text.data() + text.size() && back == value;
}

template <typename T>
void appendReal(std::string& out, T value, const char* conversion) {
    char text[64];
    const bool scientific = std::strchr(conversion, 'e') != nullptr;
    const int precision = std::strcmp(conversion, "%.4e") == 0 ? 4 : 6;
    auto r = std::to_chars(text, text + sizeof text, static_cast<double>(value),
                           scientific ? std::chars_format::scientific : std::chars_format::fixed, precision);
    std::string_view written(text, static_cast<std::size_t>(r.ptr - text));
    if (r.ec != std::errc() || written.size() > LONGEST_NUMBER || !readsBackAs(written, value)) {
        r = std::to_chars(text, text + sizeof text, value);
        written = std::string_view(text, static_cast<std::size_t>(r.ptr - text));
    }
    out.append(written);
}

// Appends the value of `v`; false when it is not a finite number.
bool appendValue(std::string& out, const Value& v) {
    switch (v.type) {
        case ValueType::Int:
        case ValueType::Label: out += std::to_string(*static_cast<const int*>(v.global)); return true;
        case ValueType::Char: out += std::to_string(static_cast<int>(*static_cast<const char*>(v.global))); return true;
        case ValueType::Float: {
            const float value = *static_cast<const float*>(v.global);
            if (!std::isfinite(value)) return false;
            appendReal(out, value, v.conversion);
            return true;
        }
        case ValueType::Double: {
            const double value = *static_cast<const double*>(v.global);
            if (!std::isfinite(value)) return false;
            appendReal(out, value, v.conversion);
            return true;
        }
    }
    return false;
}

// A stored name or description as one line: without line ends, any inner
// line break as a blank.
std::string asOneLine(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        line.push_back(text[i] == '\n' || text[i] == '\r' ? ' ' : text[i]);
    }
    return line;
}

const char* const CANNOT_CREATE =
    "Either file cannot be created (e.g. no space on disk) or cannot overwrite Read-only file.";

void notSaved(const std::string& path, const std::string& reason) {
    ui::messagePopup("!", "The parameter file " + path + " was not saved: " + reason +
                              ".\nThe file on disk is unchanged.");
}

}  // namespace

bool formatParameterFile(std::string& text, std::string& error) {
    const std::string description = asOneLine(std::string_view(cfgdescription, ::strnlen(cfgdescription, sizeof cfgdescription)));
    text = "4NV " + description + "\n";
    std::string section = "the tag line";
    int number = 1;
    for (const Line& line : parameterLayout(NEWEST_VERSION)) {
        ++number;
        switch (line.kind) {
            case LineKind::Header:
                section = "section \"" + line.text + "\"";
                [[fallthrough]];
            case LineKind::Spare:
            case LineKind::NamesMarker: text += line.text; break;
            case LineKind::Name:
                text += asOneLine(std::string_view(line.name, ::strnlen(line.name, static_cast<std::size_t>(line.nameSize))));
                break;
            case LineKind::Values:
                for (std::size_t i = 0; i < line.values.size(); ++i) {
                    if (i > 0) text += ' ';
                    if (!appendValue(text, line.values[i])) {
                        error = "line " + std::to_string(number) + " (" + section + ") would hold a value that is not a finite number";
                        return false;
                    }
                }
                text += line.trailer;
                break;
        }
        text += '\n';
    }
    return true;
}

}  // namespace paramfile

namespace {

// The file text of the model and settings as the current parameter file was
// last read or saved (at start-up: as the program started).
std::string& textOfCurrentFile() {
    static std::string text;
    return text;
}

}  // namespace

namespace paramfile {

bool panelsAsParameterText(std::string& text, std::string& reason) {
    GetTableStateNames();
    GetKValues();
    GetTableKValues();
    GetModValues();
    GetAnValues();
    GetConstraints();
    GetLoopConstraints();
    std::string description;
    if (ui::getCtrlVal(panelHandle, MAIN_CFGDESCRIPTION, description) == ui::UI_OK) {
        description = asOneLine(description);
        if (description.size() >= sizeof cfgdescription) {
            reason = "the description is longer than " + std::to_string(sizeof cfgdescription - 1) +
                     " characters; shorten it and save again";
            return false;
        }
        std::memset(cfgdescription, 0, sizeof cfgdescription);
        std::memcpy(cfgdescription, description.data(), description.size());
    }
    for (int s = 0; s < 49; ++s)
        for (int p = 0; p < 6; ++p)
            ui::getTableCellVal(panelHandleStim, STIM_SWEEPTABLE, ui::Cell{p + 1, s + 2}, fst[s][p]);
    return formatParameterFile(text, reason);
}

}  // namespace paramfile

namespace {

// The text a save would write now, made without changing a setting: what
// the panels' read moves into the settings is put back afterwards. Empty
// when something could not be written.
std::string textOfPanels() {
    const paramfile::GlobalsSnapshot settings(paramfile::parameterLayout(paramfile::NEWEST_VERSION));
    char description[sizeof cfgdescription];
    std::memcpy(description, cfgdescription, sizeof description);
    std::string text, reason;
    if (!paramfile::panelsAsParameterText(text, reason)) text.clear();
    settings.restore();
    std::memcpy(cfgdescription, description, sizeof description);
    return text;
}

}  // namespace

void rememberModelAsInFile() { textOfCurrentFile() = textOfPanels(); }

bool modelDiffersFromFile() {
    if (textOfCurrentFile().empty()) return false;   // nothing taken yet to compare with
    const std::string text = textOfPanels();
    return text.empty() || text != textOfCurrentFile();
}

bool write_parameters() {
    // Through a link to the file it names; a device, a pipe or a read-only
    // file is refused; the old file stays whole until the new one is.
    const std::string shown(cfgfilename);
    ReplacingFile out(shown, "w");
    if (!out.isOpen()) {
        ui::messagePopup("!", out.refused() && !protectedFileReason(out.path()).empty()
                                  ? shown + " " + out.error() + " and is never replaced."
                                  : std::string(paramfile::CANNOT_CREATE) + "\n" + shown + ": " + out.error());
        return false;
    }

    listWaveLimitsForSaving();
    std::string text, reason;
    if (!paramfile::panelsAsParameterText(text, reason)) {
        paramfile::notSaved(shown, reason);
        return false;
    }
    i_analysisunits = i_pApS;
    if (numpeaksearchpts < 500) numpeaksearchpts = 500;   // the file keeps the value it had

    if (!out.write(text.data(), 1, text.size()) || !out.commit()) {
        paramfile::notSaved(shown, out.error());
        return false;
    }
    reportChangedOwnership(out);
    textOfCurrentFile() = text;

    ui::setCtrlVal(panelHandle, MAIN_AUTOSAVEFILE, "");
    ui::resetTextBox(panelHandle, MAIN_CFGDESCRIPTION, cfgdescription);
    ui::resetTextBox(panelHandle, MAIN_CFGFILENAME, cfgfilename);
    ui::setPanelAttribute(panelHandle, ui::ATTR_TITLE,
                          std::string("Ionvale (Right Click on any item for Help) Config filename: ") + cfgfilename);
    return true;
}

}  // namespace ivale
