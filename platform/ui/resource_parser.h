// Parser of panel resource files (format: resource_format.md). One
// implementation serves the run time (loadPanel) and the header generator
// (uirgen), so both accept exactly the same files.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ivale::ui::res {

// One `key=value` setting as written (after family substitution).
struct Setting {
    std::string text;     // value text, quotes removed for quoted values
    bool quoted = false;
    int line = 0;
    // Typed forms, filled by validation according to the key's value type.
    long long i = 0;      // Int, Flag, Color, Enum (index into the enum's words)
    double d = 0.0;       // Real (and Int widened)
};

using Settings = std::map<std::string, Setting>;

struct ItemDecl {     // ring / list box item
    std::string label;
    std::string value;    // value text, typed by the owning control's item type
    bool valueQuoted = false;
    Settings settings;
    int line = 0;
};

struct RowColDecl {   // table `row n` / `column n`
    int index = 0;        // 1-based
    std::string label;
    bool hasLabel = false;
    Settings settings;
    int line = 0;
};

struct CursorDecl {
    int index = 0;        // 1-based
    Settings settings;
    int line = 0;
};

struct ControlDecl {
    int kind = 0;         // ControlKind
    std::string name;     // as written (PANEL_name is the generated constant)
    std::string label;
    bool hasLabel = false;
    Settings settings;
    std::vector<ItemDecl> items;
    std::vector<RowColDecl> columns, rows;
    std::vector<CursorDecl> cursors;
    int id = 0;           // generated control id
    int line = 0;
};

struct PanelDecl {
    std::string name;
    std::string title;
    Settings settings;
    std::vector<ControlDecl> controls;
    int id = 0;           // panel resource id
    int line = 0;
    int menuBarIndex = -1;   // index into ResourceFile::menuBars, -1 none
};

struct MenuItemDecl {
    std::string name;     // empty for a separator
    std::string label;
    bool separator = false;
    Settings settings;
    int id = 0;
    int line = 0;
};

struct MenuDecl {
    std::string name;
    std::string label;
    std::vector<MenuItemDecl> items;
    int id = 0;
    int line = 0;
};

struct MenuBarDecl {
    std::string name;
    std::vector<MenuDecl> menus;
    int id = 0;
    int line = 0;
};

struct ResourceFile {
    std::string path;
    std::vector<PanelDecl> panels;
    std::vector<MenuBarDecl> menuBars;
};

struct ParseError {
    std::string file;
    int line = 0;         // 0: the file as a whole
    std::string reason;
    int code = 0;         // negative UiError
    // "<file>:<line>: <reason>"
    std::string message() const;
};

// The largest resource file read: far beyond any panel file (the program's
// own are a few hundred kB), so that a file of some other kind is refused
// before it is held in memory.
constexpr std::uintmax_t MAX_RESOURCE_FILE_BYTES = std::uintmax_t(16) << 20;

// The most members the loops of one resource file may run through (those an
// `if` drops included): far beyond the program's own (a few thousand), so
// that loops whose ranges multiply are refused, naming the loop's line,
// before they expand a small file into more than memory holds.
constexpr long long MAX_RESOURCE_LOOP_MEMBERS = 100000;

// Parses a whole file of at most maxBytes bytes. Returns false and fills
// `error` on the first fault.
bool parseResourceFile(const std::string& path, ResourceFile& out, ParseError& error,
                       std::uintmax_t maxBytes = MAX_RESOURCE_FILE_BYTES);
// Parses text already read; `displayName` names it in messages.
bool parseResourceText(const std::string& text, const std::string& displayName,
                       ResourceFile& out, ParseError& error);

// One constant of the generated header.
struct GeneratedId {
    std::string name;
    int value;
    std::string comment;
};
// Every id constant the file defines, in file order.
std::vector<GeneratedId> generatedIds(const ResourceFile& file);
// Text of the generated header for `file`.
std::string generateHeader(const ResourceFile& file, const std::string& sourceName);
// "model.uir" -> "model_uir.h", "KEMODEL.UIR" -> "kemodel_uir.h".
std::string headerNameFor(const std::string& resourceFileName);

// Integer expression evaluator of the format ({...}, bounds, conditions).
// Returns false with a reason on a bad expression or division by zero.
bool evalExpression(const std::string& text, const std::map<std::string, long long>& names,
                    long long& value, std::string& reason);

// Value readers for settings already validated.
int settingInt(const Settings& s, const std::string& key, int fallback);
double settingReal(const Settings& s, const std::string& key, double fallback);
std::string settingText(const Settings& s, const std::string& key, const std::string& fallback);
bool hasSetting(const Settings& s, const std::string& key);

}  // namespace ivale::ui::res
