/*
 * Keeps at most one database server for the whole test program. The first call to shared starts it
 * and stores it in a static holder, later calls return the same one, and a global test environment
 * empties the holder after the last test, which runs the destructor. Tests take a database from
 * fresh_database and pass its URI to query, which opens a connection of its own for each
 * statement.
 */
#include "postgres_server.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace halvik::range::testing {
namespace {

namespace fs = std::filesystem;

// The newest server version the package installed.
fs::path server_bin() {
    fs::path best;
    std::error_code error;
    // With an error code, a missing folder gives an empty loop instead of an exception, and the
    // empty result tells start that no server is installed.
    for (const auto& version : fs::directory_iterator("/usr/lib/postgresql", error)) {
        const fs::path bin = version.path() / "bin";
        if (fs::exists(bin / "initdb") && fs::exists(bin / "pg_ctl") &&
            (best.empty() || version.path().filename() > best.parent_path().filename())) {
            best = bin;
        }
    }
    return best;
}

std::string tail_of(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    std::string all = text.str();
    // Keeps the last 600 bytes of a log for the failure message; a file that cannot be opened
    // gives an empty text.
    return all.size() > 600 ? all.substr(all.size() - 600) : all;
}

// Runs a command line of the test's own making, standard input closed.
bool run(const std::string& command) {
    return std::system((command + " </dev/null").c_str()) == 0;
}

std::unique_ptr<PostgresServer>& instance() {
    static std::unique_ptr<PostgresServer> server;
    return server;
}

class StopServer : public ::testing::Environment {
  public:
    void TearDown() override { PostgresServer::stop_shared(); }
};

// Registered during static initialisation, before the tests run; the framework owns and deletes
// the environment.
[[maybe_unused]] auto* const registered = ::testing::AddGlobalTestEnvironment(new StopServer);

}  // namespace

PostgresServer* PostgresServer::shared(std::string& why) {
    static std::string failed;
    // A failed start is remembered, so later tests get the same reason at once instead of trying
    // again.
    if (!failed.empty()) {
        why = failed;
        return nullptr;
    }
    if (!instance()) {
        // Held locally until start succeeds: on failure its destructor removes the folder, and the
        // holder stays empty.
        std::unique_ptr<PostgresServer> server(new PostgresServer);
        failed = server->start();
        if (!failed.empty()) {
            why = failed;
            return nullptr;
        }
        instance() = std::move(server);
    }
    return instance().get();
}

void PostgresServer::stop_shared() {
    instance().reset();
}

std::string PostgresServer::start() {
    bin_ = server_bin();
    if (bin_.empty()) return "no server in /usr/lib/postgresql (Debian package postgresql)";
    std::string pattern = (fs::temp_directory_path() / "halvik-pg-XXXXXX").string();
    // Replaces the X's in the pattern in place, so the string must be writable.
    if (mkdtemp(pattern.data()) == nullptr) return "cannot make a temporary folder";
    folder_ = pattern;
    if (geteuid() == 0) {
        // The server refuses to run as root: the account the package made owns the folder.
        const passwd* account = getpwnam("postgres");
        if (account == nullptr) return "no postgres account";
        // mkdtemp opens the folder to its creator alone, so the postgres account could not use it
        // without this.
        if (chown(folder_.c_str(), account->pw_uid, account->pw_gid) != 0) {
            return "cannot give the temporary folder to postgres";
        }
        as_owner_ = "runuser -u postgres -- ";
    }
    const std::string data = (folder_ / "data").string();
    const std::string folder = folder_.string();
    // Trust authentication asks for no password, which is why the URIs carry only a user name.
    // Skipping the sync saves time on data that is thrown away.
    if (!run(as_owner_ + (bin_ / "initdb").string() + " -D " + data +
             " -A trust -U postgres -E UTF8 --locale=C --no-sync >" + folder +
             "/initdb.log 2>&1")) {
        return "initdb failed: " + tail_of(folder_ / "initdb.log");
    }
    // No TCP at all: the socket in the folder is the only way in.
    if (!run(as_owner_ + (bin_ / "pg_ctl").string() + " -D " + data + " -l " + folder +
             "/server.log -w -t 60 -o \"-c listen_addresses='' -k " + folder +
             " -c fsync=off\" start >/dev/null 2>&1")) {
        return "the server did not start: " + tail_of(folder_ / "server.log");
    }
    running_ = true;
    return {};
}

PostgresServer::~PostgresServer() {
    // The server must be down before its folder goes. Immediate mode skips the orderly shutdown,
    // as the data is deleted next.
    if (running_) {
        run(as_owner_ + (bin_ / "pg_ctl").string() + " -D " + (folder_ / "data").string() +
            " -m immediate -w stop >/dev/null 2>&1");
    }
    std::error_code error;
    if (!folder_.empty()) fs::remove_all(folder_, error);
}

std::string PostgresServer::uri(const std::string& database) const {
    // The host is a folder path, which libpq takes as the place of the Unix socket.
    return "postgresql:///" + database + "?host=" + folder_.string() + "&user=postgres";
}

std::string PostgresServer::fresh_database() {
    // Counts up first, so the names run results_1, results_2 and do not repeat on one server.
    const std::string name = "results_" + std::to_string(++databases_);
    // The name is the test's own; CREATE DATABASE takes no parameter.
    query(uri("postgres"), "CREATE DATABASE " + name);
    return uri(name);
}

std::string PostgresServer::query(const std::string& uri, const std::string& sql) {
    PGconn* db = PQconnectdb(uri.c_str());
    std::string error;
    std::string value;
    if (PQstatus(db) != CONNECTION_OK) {
        // The message belongs to the connection, so it is copied before PQfinish frees it. The
        // exception is thrown only after that, so a failure leaks neither result nor connection.
        error = PQerrorMessage(db);
    } else {
        PGresult* result = PQexec(db, sql.c_str());
        const auto status = PQresultStatus(result);
        // A statement without rows leaves the value empty, and so does an SQL NULL.
        if (status == PGRES_TUPLES_OK && PQntuples(result) > 0) value = PQgetvalue(result, 0, 0);
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            error = PQresultErrorMessage(result);
        }
        PQclear(result);
    }
    PQfinish(db);
    if (!error.empty()) throw std::runtime_error(sql + ": " + error);
    return value;
}

}  // namespace halvik::range::testing
