#include "open_store.h"

#include <filesystem>

#include "range_control/postgres_store.h"
#include "range_control/sqlite_store.h"

namespace halvik::range {
namespace {

// "postgresql://user:secret@host/db" is printed as "postgresql://user@host/db".
std::string without_password(const std::string& uri) {
    const auto scheme_end = uri.find("://");
    const auto at = uri.find('@');
    if (scheme_end == std::string::npos || at == std::string::npos) return uri;
    const auto colon = uri.find(':', scheme_end + 3);
    if (colon == std::string::npos || colon > at) return uri;
    return uri.substr(0, colon) + uri.substr(at);
}

}  // namespace

std::unique_ptr<ResultStore> open_store(const RangeOptions& options, std::string& where) {
    if (!options.database.empty()) {
        if (!is_postgres_uri(options.database)) {
            throw StoreError("--database takes a postgresql:// URI, not " + options.database);
        }
        where = without_password(options.database);
        return std::make_unique<PostgresStore>(options.database);
    }
    std::filesystem::create_directories(options.data_dir);
    const auto file = options.data_dir / "results.sqlite";
    where = file.string();
    return std::make_unique<SqliteStore>(file);
}

}  // namespace halvik::range
