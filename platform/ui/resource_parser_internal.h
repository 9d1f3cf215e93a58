// The parser of panel resource files as its parts share it: the contexts a
// setting may appear in, the word and number readers, and the Parser whose
// steps live in resource_lexer.cpp (lines, loops, substitution, tokens),
// resource_settings.cpp (the setting table), resource_declarations.cpp
// (panels, controls, menus) and resource_validation.cpp (checks and ids).
// Only the parser's own files include it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/ui/resource_parser.h"
#include "platform/ui/ui.h"

namespace ivale::ui::res::detail {

// Contexts a setting may appear in: control kinds 1..14 plus these.
constexpr unsigned CTX_PANEL = 1u << 16, CTX_ITEM = 1u << 17, CTX_COLUMN = 1u << 18,
                   CTX_ROW = 1u << 19, CTX_CURSOR = 1u << 20, CTX_MENUITEM = 1u << 21;
constexpr unsigned K(int kind) { return 1u << kind; }
constexpr unsigned CTX_CONTROLS = 0x7FFEu;  // kinds 1..14

bool isIdent(const std::string& s);
// Integer of the format: decimal or 0x hexadecimal (a leading 0 is not octal).
bool parseInteger(const std::string& t, long long& v);
// Finite real number.
bool parseReal(const std::string& t, double& v);
std::string lower(std::string s);

struct Token {
    std::string key;     // non-empty for key=value
    std::string text;    // the word, the quoted text or the value
    bool quoted = false;
};

class Parser {
public:
    Parser(const std::string& name, ResourceFile& out, ParseError& err)
        : name_(name), out_(out), err_(err) {}

    bool run(const std::string& text);

private:
    std::string name_;
    ResourceFile& out_;
    ParseError& err_;
    std::map<std::string, long long> names_;  // defines + loop indices
    int line_ = 0;
    long long loopMembers_ = 0;   // members the loops ran through so far
    enum class Block { Top, Panel, MenuBar } block_ = Block::Top;

    bool fail(const std::string& reason, int line = -1) {
        err_.file = name_;
        err_.line = line < 0 ? line_ : line;
        err_.reason = reason;
        err_.code = UI_ERR_BAD_FILE;
        return false;
    }

    bool logicalLine(const std::string& raw);
    bool statement(const std::string& text);
    bool substitute(const std::string& in, std::string& out);
    bool tokenize(const std::string& in, std::vector<Token>& out);
    bool forLoop(const std::string& text);
    bool settings(const std::vector<Token>& toks, size_t from, unsigned ctx, Settings& out);
    bool finish();
    bool validateControl(ControlDecl& c);
    bool checkValueText(const std::string& text, int dataType, int line, const std::string& what);
};

}  // namespace ivale::ui::res::detail
