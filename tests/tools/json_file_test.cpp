// The JSON files of the build tools: read through Qt Core, and a file that
// cannot be read or is not JSON refused with a message naming the file, the
// line and column, and what is wrong there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonObject>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "tools/json_file.h"

namespace ivale::json {
namespace {

TEST(JsonFile, ReadsEveryKindOfValue) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("ivale_json_" + std::to_string(::getpid()) + ".json")).string();
    std::ofstream(path) << R"([{"id": "AChR-CH82", "rate": 0.66667, "big": 1e+08, "neg": -2.5E-3,
                              "open": true, "none": null, "list": [1, [], {}],
                              "text": "a\"b\\c\/d\n\t\u00e9\ud83d\ude00"}])";
    QJsonDocument doc;
    std::string error;
    ASSERT_TRUE(readFile(path, doc, error)) << error;
    std::filesystem::remove(path);
    ASSERT_TRUE(doc.isArray());
    const QJsonObject m = doc.array().at(0).toObject();
    EXPECT_EQ(m["id"].toString().toStdString(), "AChR-CH82");
    EXPECT_EQ(m["rate"].toDouble(), 0.66667);   // to the last bit
    EXPECT_EQ(m["big"].toDouble(), 1e8);
    EXPECT_EQ(m["neg"].toDouble(), -2.5e-3);
    EXPECT_TRUE(m["open"].toBool());
    EXPECT_TRUE(m["none"].isNull());
    EXPECT_TRUE(m["missing"].isUndefined());
    EXPECT_EQ(m["list"].toArray().size(), 3);
    EXPECT_EQ(m["text"].toString().toStdString(), "a\"b\\c/d\n\t\xC3\xA9\xF0\x9F\x98\x80");
}

TEST(JsonFile, RefusesWhatIsNotJsonNamingTheFileAndWhere) {
    const struct {
        const char* text;
        int line;
    } cases[] = {
        {"", 1}, {"{\"a\": 1,}", 1}, {"[1, 2", 1}, {"{\n\"a\" 1}", 2}, {"\"open", 1}, {"1 2", 1},
        {"\n\n  {\"a\": tru}", 3},
    };
    for (const auto& c : cases) {
        QJsonDocument doc;
        std::string error;
        EXPECT_FALSE(parse(c.text, "models.json", doc, error)) << c.text;
        // "models.json, line 2, column 5: missing name separator"
        const std::regex said("models\\.json, line " + std::to_string(c.line) + ", column [1-9][0-9]*: .+");
        EXPECT_TRUE(std::regex_match(error, said)) << c.text << ": " << error;
    }
    QJsonDocument doc;
    std::string error;
    ASSERT_FALSE(parse("{\n\"a\" 1}", "models.json", doc, error));
    EXPECT_EQ(error, "models.json, line 2, column 6: missing name separator");
    EXPECT_FALSE(readFile("/nonexistent/models.json", doc, error));
    EXPECT_EQ(error.rfind("/nonexistent/models.json: cannot be read (", 0), 0u) << error;
}

}  // namespace
}  // namespace ivale::json
