// The history file: writing one session of 60 shots (one transaction, as a finish does), and
// reading 1 000 such sessions back with their CSV export, as the tool and the window do.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <sstream>

#include "history/history_csv.h"
#include "history/history_database.h"
#include "history/history_fixtures.h"

namespace {

std::filesystem::path fresh_folder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "bench_history_XXXXXX").string();
    return mkdtemp(pattern.data());
}

void write_a_session_of_60_shots(benchmark::State& state) {
    const auto folder = fresh_folder();
    {
        halvik::HistoryDatabase db(folder / "history.sqlite");
        int n = 0;
        for (auto _ : state) db.write(halvik::testing::made_up_session(n++, 60));
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(write_a_session_of_60_shots)->Unit(benchmark::kMillisecond);

void read_and_export_1000_sessions(benchmark::State& state) {
    const auto folder = fresh_folder();
    {
        halvik::HistoryDatabase db(folder / "history.sqlite");
        for (int i = 0; i < 1000; ++i) db.write(halvik::testing::made_up_session(i, 60));
        for (auto _ : state) {
            std::ostringstream sessions, shots;
            halvik::write_sessions_csv(sessions, db.sessions());
            halvik::write_shots_csv(shots, db.all_shots());
            benchmark::DoNotOptimize(shots.str().size());
        }
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(read_and_export_1000_sessions)->Unit(benchmark::kMillisecond);

}  // namespace
