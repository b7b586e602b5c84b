#include "range_web/json_text.h"

#include <QJsonDocument>

namespace halvik::range::web {
namespace {

// Outside strings compact JSON holds none of these characters, so every one is inside a string
// and its \u form reads back as the same text.
QByteArray escape_markup(QByteArray json) {
    json.replace('&', "\\u0026");
    json.replace('<', "\\u003c");
    json.replace('>', "\\u003e");
    return json;
}

}  // namespace

QByteArray json_bytes(const QJsonObject& object) {
    return escape_markup(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QByteArray json_bytes(const QJsonArray& array) {
    return escape_markup(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QString json_string(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

}  // namespace halvik::range::web
