// uirgen: writes the header of panel and control ids for one resource file.
//   uirgen <resource file> <header>
// The header is rewritten only when its text changes, so an edit of the
// resource file that keeps every id rebuilds nothing.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/ui/resource_parser.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: uirgen <resource file> <header>\n";
        return 2;
    }
    ivale::ui::res::ResourceFile file;
    ivale::ui::res::ParseError error;
    if (!ivale::ui::res::parseResourceFile(argv[1], file, error)) {
        std::cerr << error.message() << "\n";
        return 1;
    }
    std::string source = argv[1];
    size_t slash = source.find_last_of('/');
    if (slash != std::string::npos) source = source.substr(slash + 1);
    const std::string text = ivale::ui::res::generateHeader(file, source);

    std::ifstream old(argv[2], std::ios::binary);
    if (old) {
        std::ostringstream ss;
        ss << old.rdbuf();
        if (ss.str() == text) return 0;
    }
    old.close();
    const std::string tmp = std::string(argv[2]) + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            std::cerr << tmp << ": cannot write the header\n";
            return 1;
        }
    }
    if (std::rename(tmp.c_str(), argv[2]) != 0) {
        std::cerr << argv[2] << ": cannot write the header\n";
        return 1;
    }
    return 0;
}
