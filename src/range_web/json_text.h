#pragma once
// JSON as the web side sends it: compact, and with every "<", ">" and "&" written as a \u
// escape, so that a shooter's name can never close a script or open a tag, wherever a page
// puts the text.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <string>

namespace halvik::range::web {

QByteArray json_bytes(const QJsonObject& object);
QByteArray json_bytes(const QJsonArray& array);
QString json_string(const std::string& utf8);

}  // namespace halvik::range::web
