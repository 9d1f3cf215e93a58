/*
 * Reads JSON through Qt's QJsonDocument and turns a parse failure into a message giving the file
 * name and a line and column counted from 1; readFile opens the file and hands all its bytes to
 * parse.
 */
#include "tools/json_file.h"

#include <QFile>
#include <QJsonParseError>
#include <algorithm>

namespace ivale::json {

bool parse(const QByteArray& text, const std::string& name, QJsonDocument& out, std::string& error) {
    QJsonParseError parsed;
    out = QJsonDocument::fromJson(text, &parsed);
    if (parsed.error == QJsonParseError::NoError) return true;
    // The offset counts bytes; lines and columns count from 1.
    const qsizetype at = std::min<qsizetype>(std::max(0, parsed.offset), text.size());
    const QByteArray before = text.left(at);
    const qsizetype line = before.count('\n') + 1;
    const qsizetype column = at - (before.lastIndexOf('\n') + 1) + 1;
    error = name + ", line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
            parsed.errorString().toStdString();
    return false;
}

bool readFile(const std::string& path, QJsonDocument& out, std::string& error) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        error = path + ": cannot be read (" + file.errorString().toStdString() + ")";
        return false;
    }
    return parse(file.readAll(), path, out, error);
}

}  // namespace ivale::json
