#pragma once
// A throw-away PostgreSQL server for the tests of one program: initialised in a temporary
// folder by the `postgres` account (the current user when not root), listening on a Unix
// socket in that folder only, started when a test first asks for it and stopped and removed
// when the program ends. Standard input is never read, so it runs under CI.

#include <filesystem>
#include <string>

namespace halvik::range::testing {

class PostgresServer {
  public:
    // The program's server, started on first use; nullptr, with why, when it cannot start.
    static PostgresServer* shared(std::string& why);
    // Stops and removes the program's server, if one was started.
    static void stop_shared();

    // A new, empty database on the server, as a connection URI.
    std::string fresh_database();
    // A statement of the test's own text, run on that database; its first value, or empty.
    std::string query(const std::string& uri, const std::string& sql);

    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

  private:
    PostgresServer() = default;
    // Empty when the server runs, else why not.
    std::string start();
    std::string uri(const std::string& database) const;

    std::filesystem::path folder_;
    std::filesystem::path bin_;
    std::string as_owner_;  // the prefix that runs a server program as the folder's owner
    bool running_ = false;
    int databases_ = 0;
};

}  // namespace halvik::range::testing
