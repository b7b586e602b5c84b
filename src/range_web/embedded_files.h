#pragma once
// The pages the server hands out, built into the program as Qt resources. A request names a
// file only by its exact name in the list made when the server starts: no path is ever joined
// or resolved, so no request can reach anything else.

#include <QByteArray>
#include <QString>
#include <map>
#include <optional>
#include <string_view>

namespace halvik::range::web {

struct EmbeddedFile {
    QByteArray body;
    QByteArray content_type;
};

class EmbeddedFiles {
  public:
    // Every file directly in the resource folder; "/" is its index.html.
    explicit EmbeddedFiles(const QString& resource_dir = QStringLiteral(":/web"));
    // The file for a request path such as "/board.js", or nothing.
    std::optional<EmbeddedFile> find(std::string_view path) const;

  private:
    std::map<std::string, EmbeddedFile, std::less<>> files_;
};

}  // namespace halvik::range::web
