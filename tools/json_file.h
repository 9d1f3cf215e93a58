// A JSON file read for the build tools and the tests that take data from
// one, through Qt Core's reader.
#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <string>

namespace ivale::json {

// Parses `text`, read from the file `name`; false with a message that names
// the file, the line and column and what is wrong there.
bool parse(const QByteArray& text, const std::string& name, QJsonDocument& out, std::string& error);

// Reads and parses the file at `path`; false with a message that names the
// file and what is wrong (it cannot be read, or where its JSON fails).
bool readFile(const std::string& path, QJsonDocument& out, std::string& error);

}  // namespace ivale::json
