// The officer's window at championship size: the lanes table and the results board refreshed
// after one new shot, with every lane sixty shots into its match (offscreen). And the rows per
// second the results stores take, SQLite in a file and PostgreSQL on a throw-away server of
// its own (skipped, with why, where no server can be started). That server runs without fsync,
// so its figure is the database's own work, not a disk's.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "core/console.h"
#include "postgres_server.h"
#include "range_control/postgres_store.h"
#include "range_control/range_engine.h"
#include "range_control/sqlite_store.h"
#include "range_control/start_list.h"
#include "ui/range_officer_window.h"

namespace halvik::range {
namespace {

class StillClock : public Clock {
  public:
    double now() override { return now_; }
    void pause(double seconds) override { now_ += seconds; }

  private:
    double now_ = 1000;
};

class QuietLink : public StationLink {
  public:
    void send(const std::string&, int, const std::string&, Done done) override { done(""); }
    void announce() override {}
};

std::string message(int lane, const std::string& body) {
    return std::to_string(lane) + "\n" + body + "\nmessage end";
}
std::string shot(int lane, int number) {
    const int tenths = 95 + (lane * 7 + number * 3) % 14;
    return message(lane, "shot\n" + std::to_string(tenths / 10) + "." +
                             std::to_string(tenths % 10) + "\n" + std::to_string(number) +
                             "\n1.5\n-2.0");
}

constexpr int kShotsEach = 60;

void BM_OfficerWindowRefreshAfterOneShot(benchmark::State& state) {
    const int lanes = static_cast<int>(state.range(0));
    StillClock clock;
    SqliteStore store(":memory:");
    QuietLink link;
    RangeEngine engine(store, link, clock, 5450);
    engine.open_event("Championship");
    std::ostringstream list;
    list << "relay,lane,shooter,club,discipline,series,decimals,shots\n";
    // More shots than sixty may come, so that every round adds one to a full match.
    for (int lane = 1; lane <= lanes; ++lane) {
        list << "1," << lane << ",Shooter " << lane << ",Club,airrifle,M,ON,100000\n";
    }
    engine.load_start_list(parse_start_list(list.str()));
    for (int lane = 1; lane <= lanes; ++lane) engine.on_message(message(lane, "call in"), "p");
    engine.init(1);
    engine.command("start match", std::nullopt);
    for (int lane = 1; lane <= lanes; ++lane) {
        engine.on_message(message(lane, "status\nip_match"), "p");
        for (int n = 1; n <= kShotsEach; ++n) engine.on_message(shot(lane, n), "p");
    }
    RangeOfficerWindow window(engine, store, clock, 0);
    window.resize(1280, 800);
    window.show();
    QApplication::processEvents();
    int next = kShotsEach + 1;
    int lane = 0;
    for (auto _ : state) {
        state.PauseTiming();
        lane = lane % lanes + 1;
        engine.on_message(shot(lane, next), "p");
        if (lane == lanes) ++next;
        state.ResumeTiming();
        window.refresh();
        QApplication::processEvents();  // the repaint of what changed
    }
    state.counters["lanes"] = lanes;
}
BENCHMARK(BM_OfficerWindowRefreshAfterOneShot)
    ->Arg(100)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// One shot row stored, each with its own commit, as the engine stores an upload.
void store_rows(benchmark::State& state, ResultStore& store) {
    const long long event = store.open_event("bench");
    const long long match =
        store.add_match(event, {1, 3, "Anna", "Club", "airrifle", "M", true, 1000000}, "t");
    StoredShot row;
    row.match_id = match;
    row.score_text = "10.4";
    row.score = 10.4;
    row.counted = 10.4;
    row.x = 0.3;
    row.y = -1.2;
    row.inner = true;
    row.source = "upload";
    row.received_at = "2027-01-04T01:02:03Z";
    for (auto _ : state) {
        ++row.number;
        benchmark::DoNotOptimize(store.add_shot(row));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_SqliteShotRows(benchmark::State& state) {
    const auto file = std::filesystem::temp_directory_path() / "halvik-bench-officer.sqlite";
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
    SqliteStore store(file);
    store_rows(state, store);
}
BENCHMARK(BM_SqliteShotRows)->UseRealTime();  // rows per second of the wall clock

void BM_PostgresShotRows(benchmark::State& state) {
    std::string why;
    testing::PostgresServer* server = testing::PostgresServer::shared(why);
    if (server == nullptr) {
        state.SkipWithError(("no PostgreSQL server: " + why).c_str());
        return;
    }
    PostgresStore store(server->fresh_database());
    store_rows(state, store);
}
BENCHMARK(BM_PostgresShotRows)->UseRealTime();

}  // namespace
}  // namespace halvik::range

int main(int argc, char** argv) {
    QApplication app(argc, argv);  // the window's, offscreen unless told otherwise
    halvik::console::set_sink([](const std::string&) {});  // the engine's log of every message
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    halvik::range::testing::PostgresServer::stop_shared();
    return 0;
}
