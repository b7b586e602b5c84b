// halvik-tool calibrate ARCHIVE.npz [DISTANCES.csv] [--fw VERSION] [--mode all|v] [--cal FILE]
//                       [--report FILE.pdf] [-o FILE]
// Runs the station's self-calibration without a window or a target: the frames and positions of
// a saved session, the measured hole distances, the fits. Without a distance file the distances
// are typed in on standard input, one answer per pair as the station's dialogs ask them (an
// empty or unreadable answer leaves 0, like a cancelled dialog). Prints the fitted values in the
// calibration file format (with the summary as comments, so the output is itself a calibration
// file), writes them as a calibration file (default "lastcal.cal") and the calibration report
// (default "cal_report.pdf"), both in the working directory. --cal gives the start calibration
// (the one read from the target); without it the defaults are used.

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "calibration/self_calibrate.h"
#include "core/console.h"
#include "core/main_window.h"
#include "core/prompter.h"
#include "core/settings_data.h"
#include "protocol/firmware.h"
#include "session/npz_reader.h"
#include "target_link/calibration_file.h"
#include "tool_args.h"

namespace halvik::tool {

namespace {

constexpr const char* kCalibrateUsage =
    "calibrate ARCHIVE.npz [DISTANCES.csv] [--fw VERSION] [--mode all|v] [--cal FILE] "
    "[--report FILE.pdf] [-o FILE]";

// The questions of the workflow on the terminal: the distance file is never chosen here (it
// comes from the command line), so the distances are asked for one by one on standard error
// and read from standard input.
class TerminalPrompter final : public Prompter {
  public:
    void info(const std::string& title, const std::string& text) override {
        std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    }
    void warning(const std::string& title, const std::string& text) override {
        std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    }
    bool ok_cancel(const std::string&, const std::string&) override { return false; }
    std::optional<int> choose(const std::string&, const std::string&,
                              const std::vector<std::string>&) override {
        return std::nullopt;
    }
    std::optional<int> ask_integer(const std::string&, const std::string&, int, int, int) override {
        return std::nullopt;
    }
    std::optional<double> ask_real(const std::string&, const std::string& prompt, double,
                                   double min, double max) override {
        std::fprintf(stderr, "%s", prompt.c_str());
        std::fflush(stderr);
        std::string answer;
        for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) {
            answer.push_back(static_cast<char>(c));
        }
        while (!answer.empty() && (answer.back() == '\r' || answer.back() == ' ')) {
            answer.pop_back();
        }
        const auto value = parse_number(answer);
        if (!value || *value < min || *value > max) return std::nullopt;
        return value;
    }
    std::optional<std::string> ask_text(const std::string&, const std::string&,
                                        const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> open_file(const std::string&, const std::vector<FileFilter>&,
                                         const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> save_file(const std::string&, const std::vector<FileFilter>&,
                                         const std::string&, const std::string&,
                                         const std::string&) override {
        return std::nullopt;
    }
};

struct Options {
    std::filesystem::path archive;
    std::optional<std::filesystem::path> distances;  // none: typed in
    std::uint16_t fw_version = 0;
    std::string mode = "all";
    std::optional<std::filesystem::path> start_cal;
    std::filesystem::path report = "cal_report.pdf";
    std::filesystem::path output = kLastCalibrationFile;
};

// The options, or the exit code when the command ends here (usage errors are printed).
std::variant<Options, int> parse_options(const Args& args) {
    Options o;
    std::vector<std::string> files;
    std::string start_cal;
    CommandLine line("calibrate", kCalibrateUsage,
                     "Runs the station's self-calibration on a saved session; the distances "
                     "between the holes come from DISTANCES.csv or are typed in.");
    CLI::App& app = line.app();
    app.add_option("ARCHIVE.npz [DISTANCES.csv]", files, "the session and the measured distances");
    app.add_option("--fw", o.fw_version, "the firmware version (default 0)")
        ->check(firmware_version());
    app.add_option("--mode", o.mode, "fit every value (all, the default) or the speed of sound (v)")
        ->check(CLI::Validator(
            [](std::string& mode) {
                return mode == "all" || mode == "v" ? std::string() : "mode is \"all\" or \"v\"";
            },
            "all|v"));
    app.add_option("--cal", start_cal, "the start calibration (default: the station's defaults)");
    app.add_option("--report", o.report, "the calibration report (default cal_report.pdf)");
    app.add_option("-o", o.output, "the calibration file written (default lastcal.cal)");
    if (const auto done = line.parse(args)) return *done;
    if (files.empty() || files.size() > 2) return line.usage();
    o.archive = files[0];
    if (files.size() == 2) o.distances = files[1];
    if (!start_cal.empty()) o.start_cal = start_cal;
    return o;
}

int run_calibration(const Options& o);

}  // namespace

int calibrate(const Args& args) {
    // The workflow's console notes go to standard error, so standard output holds the result.
    console::set_sink([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    const auto options = parse_options(args);
    if (const int* code = std::get_if<int>(&options)) return *code;
    try {
        return run_calibration(std::get<Options>(options));
    } catch (const std::runtime_error& e) {  // an unwritable output
        std::fprintf(stderr, "halvik-tool calibrate: %s\n", e.what());
        return 1;
    }
}

namespace {

int run_calibration(const Options& o) {
    // A bad archive is told as what it is before anything else is asked or fitted.
    try {
        read_session_archive(o.archive);
    } catch (const NotASessionArchive& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    MainWindow mw(fresh_settings("calibrate"));
    mw.target.fw_version = o.fw_version;
    mw.target.f = timer_rate_for_version(o.fw_version, kDefaultTimerRate);
    if (o.start_cal) {
        const auto start = calibration_option("calibrate", *o.start_cal);
        if (!start) return 1;
        mw.target.set_calibration(*start);
    }
    SelfCalibrationIO io(mw);
    TerminalPrompter terminal;
    io.raw_file = o.archive;
    io.distance_file = o.distances;
    if (!o.distances) io.prompter = &terminal;
    io.report_file = o.report;
    try {
        const self_calibrate cal(io, o.mode);
        const CalibrationRecord fitted = cal.candidate();
        write_calibration_file(o.output, fitted);
        std::printf("%s", format_calibration(fitted).c_str());
        std::printf("# initial self deviation %.2f mm\n", cal.initial_self_deviation);
        std::printf("# final self deviation %.2f mm\n", cal.final_self_deviation);
        std::printf("# distance error %.3f mm\n", cal.final_distance_error);
        std::printf("# written %s, report %s\n", o.output.string().c_str(),
                    o.report.string().c_str());
    } catch (const CalibrationAbandoned& e) {
        std::fprintf(stderr, "halvik-tool calibrate: calibration abandoned: %s\n", e.what());
        return 1;
    }
    return 0;
}

}  // namespace

}  // namespace halvik::tool
