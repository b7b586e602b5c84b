// Writing the session report of a 60-shot session (six series, six face pictures) and of a
// long one, to a file as the station does. The counter gives the file size.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "reports/session_report.h"
#include "session_report_data.h"

namespace halvik {
namespace {

class NoOpener : public FileOpener {
  public:
    bool open_file(const std::filesystem::path&) override { return true; }
};

void BM_session_report(benchmark::State& state) {
    const SessionReportData data = bench::session_of(static_cast<int>(state.range(0)));
    const auto file = std::filesystem::temp_directory_path() / "bench_session_report.pdf";
    NoOpener opener;
    for (auto _ : state) {
        if (!make_report(data, file, opener)) state.SkipWithError("the report was not written");
    }
    std::error_code ignored;
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file, ignored));
    std::filesystem::remove(file, ignored);
}
BENCHMARK(BM_session_report)->Arg(60)->Arg(600)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace halvik
