#include "open_store.h"

#include <filesystem>
#include <string_view>

#include "range_control/postgres_store.h"
#include "range_control/sqlite_store.h"

namespace halvik::range {
namespace {

// "postgresql://user:secret@host/db?password=secret" is printed as
// "postgresql://user@host/db?password=...".
std::string without_password(std::string uri) {
    const auto scheme_end = uri.find("://");
    const auto at = uri.find('@');
    const auto authority_end = uri.find_first_of("/?", scheme_end + 3);
    if (scheme_end != std::string::npos && at != std::string::npos && at < authority_end) {
        const auto colon = uri.find(':', scheme_end + 3);
        if (colon < at) uri.erase(colon, at - colon);
    }
    for (auto key = uri.find("password="); key != std::string::npos;
         key = uri.find("password=", key + 1)) {
        const auto value = key + std::string_view("password=").size();
        uri.replace(value, uri.find('&', value) - value, "...");
    }
    return uri;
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
