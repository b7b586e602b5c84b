// Writes the session report of a session of N shots (default 2000) and prints the time it took
// and the process's peak resident memory. bench/measure_memory runs it.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "reports/session_report.h"
#include "session_report_data.h"

namespace {

class NoOpener : public halvik::FileOpener {
  public:
    bool open_file(const std::filesystem::path&) override { return true; }
};

long peak_rss_kb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;  // kilobytes on Linux
}

}  // namespace

int main(int argc, char** argv) {
    const int shots = argc > 1 ? std::atoi(argv[1]) : 2000;
    const std::filesystem::path file =
        argc > 2 ? argv[2] : std::filesystem::temp_directory_path() / "measure_session_report.pdf";

    const halvik::SessionReportData data = halvik::bench::session_of(shots);

    NoOpener opener;
    const long before_kb = peak_rss_kb();
    const auto start = std::chrono::steady_clock::now();
    const bool written = halvik::make_report(data, file, opener);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::error_code ignored;
    const auto size = std::filesystem::file_size(file, ignored);
    std::printf(
        "session report: %d shots, %s, %.1f s, peak RSS %.0f MB (%.0f MB before), %.1f MB file\n",
        shots, written ? "written" : "NOT WRITTEN", seconds,
        static_cast<double>(peak_rss_kb()) / 1024.0, static_cast<double>(before_kb) / 1024.0,
        static_cast<double>(size) / 1e6);
    if (argc <= 2) std::filesystem::remove(file, ignored);  // a named file is kept to look at
    return written ? 0 : 1;
}
