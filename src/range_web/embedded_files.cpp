/*
 * Reads the files of one resource folder into memory at construction, keyed by "/" plus the file
 * name, and answers lookups from that map alone.
 */
#include "range_web/embedded_files.h"

#include <QDir>
#include <QFile>

namespace halvik::range::web {
namespace {

// The endings are compared with case: "logo.PNG" falls through to application/octet-stream.
QByteArray content_type_of(const QString& name) {
    if (name.endsWith(".html")) return "text/html; charset=utf-8";
    if (name.endsWith(".css")) return "text/css; charset=utf-8";
    if (name.endsWith(".js")) return "text/javascript; charset=utf-8";
    if (name.endsWith(".svg")) return "image/svg+xml";
    if (name.endsWith(".png")) return "image/png";
    return "application/octet-stream";
}

}  // namespace

EmbeddedFiles::EmbeddedFiles(const QString& resource_dir) {
    const QDir dir(resource_dir);
    for (const QString& name : dir.entryList(QDir::Files)) {
        QFile file(dir.filePath(name));
        // A file that cannot be opened is left out, so find() returns nothing for it.
        if (!file.open(QIODevice::ReadOnly)) continue;
        files_.emplace("/" + name.toStdString(),
                       EmbeddedFile{file.readAll(), content_type_of(name)});
    }
}

std::optional<EmbeddedFile> EmbeddedFiles::find(std::string_view path) const {
    if (path == "/") path = "/index.html";
    const auto it = files_.find(path);
    if (it == files_.end()) return std::nullopt;
    return it->second;
}

}  // namespace halvik::range::web
