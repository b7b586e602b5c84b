// The range program's results path: one shot upload from its text to its row in the results
// file (read, scored on the station's face, stored in SQLite with its own commit), and the
// ranking of a relay of eight lanes of sixty shots.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "range_control/result_book.h"
#include "range_control/sqlite_store.h"
#include "range_control/station_message.h"
#include "range_link/message_format.h"

namespace halvik::range {
namespace {

std::filesystem::path bench_file(const char* name) {
    const auto file = std::filesystem::temp_directory_path() / name;
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::remove(file.string() + suffix);
    }
    return file;
}

void BM_ShotUploadStored(benchmark::State& state) {
    SqliteStore store(bench_file("halvik-bench-upload.sqlite"));
    ShotScorer scorer;
    ResultBook book(store, scorer);
    book.open_event(store.open_event("bench"));
    book.start_match({1, 3, "Anna", "Club", "airrifle", "M", false, 100000}, "t");
    book.begin_match_phase(3);
    int number = 0;
    for (auto _ : state) {
        const std::string text = shot_message(3, "10.4", ++number, {0.25, -1.35});
        const auto parsed = parse_station_message(text);
        benchmark::DoNotOptimize(
            book.add_upload(3, parsed.message->shot_number, parsed.message->shot, "t"));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShotUploadStored)->Unit(benchmark::kMicrosecond);

void BM_RankRelayOfEight(benchmark::State& state) {
    SqliteStore store(bench_file("halvik-bench-rank.sqlite"));
    ShotScorer scorer;
    ResultBook book(store, scorer);
    book.open_event(store.open_event("bench"));
    for (int lane = 1; lane <= 8; ++lane) {
        book.start_match({1, lane, "S", "C", "airrifle", "M", false, 60}, "t");
        book.begin_match_phase(lane);
        for (int n = 1; n <= 60; ++n) {
            const double x = 0.3 * ((n * lane) % 17);
            book.add_upload(lane, n, {"10.0", 10.0 - 0.1 * ((n + lane) % 9), x, 0.5}, "t");
        }
    }
    for (auto _ : state) benchmark::DoNotOptimize(book.ranking(1));
}
BENCHMARK(BM_RankRelayOfEight)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halvik::range
