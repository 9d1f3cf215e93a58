// The JSON reader of the build tools: every kind of value, escapes, numbers
// read to the last bit, and text that is not JSON refused with its line.
#include <gtest/gtest.h>

#include <string>

#include "tools/json_reader.h"

namespace ivale::json {
namespace {

TEST(JsonReader, ReadsEveryKindOfValue) {
    Value v;
    std::string error;
    ASSERT_TRUE(parse(R"( {"id": "AChR-CH82", "rate": 0.66667, "big": 1e+08, "neg": -2.5E-3, "zero": 0,
                          "open": true, "shut": false, "none": null, "list": [1, [], {}],
                          "text": "a\"b\\c\/d\n\t\u00e9\ud83d\ude00"} )",
                      v, error))
        << error;
    ASSERT_EQ(v.kind, Value::Kind::Object);
    EXPECT_EQ(v.members.front().first, "id");   // members in file order
    EXPECT_EQ(v["id"].text, "AChR-CH82");
    EXPECT_EQ(v["rate"].number, 0.66667);
    EXPECT_EQ(v["big"].number, 1e8);
    EXPECT_EQ(v["neg"].number, -2.5e-3);
    EXPECT_TRUE(v["zero"].isNumber());
    EXPECT_TRUE(v["open"].flag);
    EXPECT_EQ(v["shut"].kind, Value::Kind::Bool);
    EXPECT_FALSE(v["shut"].flag);
    EXPECT_TRUE(v["none"].isNull());
    // operator[] reads an absent member as null, as it does an explicit null, so find returning
    // nullptr is what tells the two apart.
    EXPECT_TRUE(v["missing"].isNull());
    EXPECT_EQ(v.find("missing"), nullptr);
    ASSERT_EQ(v["list"].items.size(), 3u);
    EXPECT_EQ(v["list"].items[1].kind, Value::Kind::Array);
    EXPECT_EQ(v["list"].items[2].kind, Value::Kind::Object);
    EXPECT_EQ(v["text"].text, "a\"b\\c/d\n\t\xC3\xA9\xF0\x9F\x98\x80");

    Value same;
    ASSERT_TRUE(parse(R"({"a": [1, 2.0]})", same, error));
    Value other;
    ASSERT_TRUE(parse(R"({"a": [1, 2.5]})", other, error));
    Value again;
    // The comparison is of values, so layout and whitespace do not matter and the integer 2 equals
    // 2.0, while 2.5 does not.
    ASSERT_TRUE(parse("{\n \"a\": [\n  1,\n  2\n ]\n}\n", again, error));
    EXPECT_TRUE(same == again);
    EXPECT_FALSE(same == other);
}

TEST(JsonReader, RefusesWhatIsNotJson) {
    const struct {
        const char* text;
        const char* line;
    } cases[] = {
        {"", "line 1"},
        {"{\"a\": 1,}", "line 1"},
        {"[1, 2", "line 1"},
        {"{\n\"a\" 1}", "line 2"},
        {"\"open", "line 1"},
        {"01", "line 1"},
        {"1.", "line 1"},
        {"1e", "line 1"},
        {"-", "line 1"},
        {"nul", "line 1"},
        {"1 2", "line 1"},
        {"\"\\x\"", "line 1"},
        {"\"\\u12G4\"", "line 1"},
        {"\"\\ud83d\"", "line 1"},
        {"\"a\nb\"", "line 1"},
        {"1e999", "line 1"},
        {"\n\n{\"a\": tru}", "line 3"},
    };
    for (const auto& c : cases) {
        Value v;
        std::string error;
        EXPECT_FALSE(parse(c.text, v, error)) << c.text;
        EXPECT_EQ(error.rfind(c.line, 0), 0u) << c.text << ": " << error;
    }
    // Text nesting 100 arrays is well formed, yet the test expects it refused, so the reader must
    // limit nesting depth to fewer than 100 levels.
    std::string deep(100, '['), error;
    deep += std::string(100, ']');
    Value v;
    EXPECT_FALSE(parse(deep, v, error));
    // A file that cannot be opened is refused, and the message must name its path so the user can
    // tell which file failed.
    EXPECT_FALSE(parseFile("/nonexistent/models.json", v, error));
    EXPECT_NE(error.find("/nonexistent/models.json"), std::string::npos);
}

}  // namespace
}  // namespace ivale::json
