// The layout of every parameter-file version, line by line: what each line
// is, which global each of its values reaches (named by where the newest
// layout reaches it), in what conversion, with what tests; and the file the
// writer makes of a filled state, byte for byte. The layout is assembled from
// the sections the subsystems register, in the order of the list beside the
// reader and writer; these fingerprints hold it to the files the program has
// always read and written.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "shared/parameter_file_parts.h"
#include "shared/files_state.h"
#include "tests/files/parameter_file_state.h"

namespace ivale::paramtest {
namespace {

using namespace paramfile;

std::uint64_t fnv1a(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// Where the newest layout reaches each address: "line.value" (from 1).
std::map<const void*, std::string> newestPlaces() {
    std::map<const void*, std::string> places;
    const auto layout = parameterLayout(NEWEST_VERSION);
    for (std::size_t n = 0; n < layout.size(); ++n) {
        const Line& line = layout[n];
        if (line.kind == LineKind::Name) places.emplace(line.name, std::to_string(n + 1) + ".name");
        for (std::size_t v = 0; v < line.values.size(); ++v)
            if (line.values[v].type != ValueType::Label)
                places.emplace(line.values[v].global, std::to_string(n + 1) + "." + std::to_string(v + 1));
    }
    return places;
}

// One text line per layout line.
std::string describe(int version) {
    const auto places = newestPlaces();
    auto place = [&places](const void* where) {
        const auto found = places.find(where);
        return found == places.end() ? std::string(1, '?') : found->second;
    };
    std::string text;
    for (const Line& line : parameterLayout(version)) {
        switch (line.kind) {
            case LineKind::Header: text += "H "; text += line.text; break;
            case LineKind::Spare: text += "S "; text += line.text; break;
            case LineKind::NamesMarker: text += "M "; text += line.text; break;
            case LineKind::Name:
                text += "N ";
                text += place(line.name);
                text += ' ';
                text += std::to_string(line.nameSize);
                break;
            case LineKind::Values:
                text += 'V';
                for (const Value& v : line.values) {
                    text += ' ';
                    text += std::to_string(static_cast<int>(v.type));
                    text += v.conversion;
                    if (v.type == ValueType::Label) {
                        text += '#';
                        text += std::to_string(v.number);
                    } else {
                        text += '@';
                        text += place(v.global);
                    }
                }
                text += " |";
                text += line.trailer;
                text += '|';
                if (line.readerSkips) text += " skipped";
                if (line.preset) text += " preset";
                if (line.afterScan) text += " tested";
                break;
        }
        text += "\n";
    }
    return text;
}

TEST_F(ParameterFileTest, EveryVersionsLayoutIsTheFilesLayoutLineForLine) {
    struct Case {
        int version;
        std::size_t lines;
        std::uint64_t fingerprint;
    };
    const Case cases[] = {
        {VERSION_MOD, 1125, 9816154455453399561ull},
        {VERSION_2NV, 1269, 11903738077240489541ull},
        {VERSION_3NV, 1276, 16910661775699709174ull},
        {VERSION_4NV, NEWEST_LINE_COUNT - 1, 10656954209773592827ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const std::string text = describe(c.version);
        EXPECT_EQ(text.find('?'), std::string::npos) << "a value the newest layout does not reach";
        EXPECT_EQ(parameterLayout(c.version).size(), c.lines);
        EXPECT_EQ(fnv1a(text), c.fingerprint) << text.substr(0, 2000);
    }
}

TEST_F(ParameterFileTest, TheFileOfAFilledStateIsTheSameByteForByte) {
    fillState(1);
    std::snprintf(cfgdescription, sizeof cfgdescription, "%s", "a filled state");
    const std::string text = formatted();
    EXPECT_EQ(text.size(), 52866u);
    EXPECT_EQ(fnv1a(text), 2126484900186339390ull);
}

// The subsystems' parts fit the one list beside the reader and writer: every
// name it orders is registered once, and every part registered has its place.
TEST(ParameterFileParts, EveryPartRegisteredHasItsPlaceInTheList) {
    EXPECT_EQ(parameterFilePartFaults(), std::vector<std::string>());
    const ParameterFileParts& parts = parameterFileParts();
    EXPECT_EQ(parts.sections.size(), 15u);
    EXPECT_STREQ(parts.sections.front().name, "grid state names (older layouts)");
    EXPECT_STREQ(parts.sections.back().name, "grid state names");
}

}  // namespace
}  // namespace ivale::paramtest
