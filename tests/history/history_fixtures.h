#pragma once
// Sessions made up for the history tests, and the version-1 file built from its SQL text.

#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "history/history_records.h"

namespace halvik::testing {

// Session `i` of a shooter: `shots` counted shots on a spiral, every tenth an inner ten, the
// third one with a known covariance, all with captures.
inline HistorySession made_up_session(int i, int shots, const std::string& shooter = "Ada Lind",
                                      const std::string& discipline = "airrifle") {
    HistorySession s;
    s.key = "session-" + std::to_string(i);
    s.shooter = shooter;
    s.club = "Vaxby SK";
    s.discipline = discipline;
    s.decimals = true;
    s.series = "M";
    s.date = "4-Jan-2027";
    s.start_time = 1798000000.0 + i * 3600.0;
    s.end_time = *s.start_time + shots * 40.0;
    s.kind = i % 3 == 0 ? SessionKind::standalone_match : SessionKind::practice;
    for (int n = 1; n <= shots; ++n) {
        HistoryShot shot;
        shot.seq = n;
        shot.number = n;
        shot.kind = "counted";
        const double angle = n * 0.7;
        shot.x = 0.1 * n * std::cos(angle) + i * 0.001;
        shot.y = 0.1 * n * std::sin(angle);
        shot.score = 10.0 + (n % 10) * 0.1;
        shot.inner_ten = n % 10 == 0;
        shot.string = (n - 1) / 10 + 1;
        shot.time = n * 40.0;
        if (n == 3) shot.uncertainty = std::array<double, 3>{0.04, 0.09, -0.01};
        shot.raw = std::array<int, 4>{1000 + n, 2000 + n, 3000 + n, 4000 + n};
        shot.temperature = 179;
        s.total += shot.score;
        s.inner_tens += shot.inner_ten;
        s.shots.push_back(shot);
    }
    s.total = std::round(s.total * 10) / 10;
    s.shots_counted = shots;
    s.mean_radius = 1.25 + i * 0.01;
    return s;
}

inline std::string text_of(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A history file of schema version 1, from the SQL text kept beside the tests.
inline void build_version_1_file(const std::filesystem::path& file) {
    const std::string sql =
        text_of(std::filesystem::path(__FILE__).parent_path() / "history_v1.sql");
    if (sql.empty()) throw std::runtime_error("history_v1.sql not found");
    sqlite3* db = nullptr;
    sqlite3_open(file.string().c_str(), &db);
    char* error = nullptr;
    const int result = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string why = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (result != SQLITE_OK) throw std::runtime_error("history_v1.sql: " + why);
}

}  // namespace halvik::testing
