// halvik-tool locate [--precise] [--cal FILE] [--fw VERSION] ICR1 ICR3 ICR4 ICR5 TEMP: runs the
// station's acceptance arithmetic on one saved frame and prints "x y self_deviation" in mm with
// four decimals ("-" when no control figure exists), or the text the station would show instead.
// halvik-tool locate --session SESSION.npz [--cal FILE] [--fw VERSION]: the same for every frame
// of a saved session, one line per frame, oldest first as the archive keeps them. --precise
// refines the main crossing as the station's "Precise location" setting does.

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/console.h"
#include "location/locate_frame.h"
#include "session/npz_reader.h"
#include "tool_args.h"

namespace halvik::tool {

namespace {

constexpr const char* kLocateUsage =
    "locate [--precise] [--cal FILE] [--fw VERSION] (ICR1 ICR3 ICR4 ICR5 TEMP | --session "
    "SESSION.npz)";

// Prints the frame's line; true when the shot was located.
bool print_frame(LocateInput in, const Settings_data& settings) {
    in.allowed_error = settings.allowed_error;
    in.warning_treshold = settings.warning_treshold;
    in.debug = settings.debug;
    const auto& c = in.captures;
    if (c[0] == 0 && c[1] == 0 && c[2] == 0 && c[3] == 0) {
        std::printf("%s\n", in.temp == 0 ? "Late shot !" : "Abandon ghost shot");
        return false;
    }
    const LocateResult result = locate_frame(in);
    if (const Refused* refused = result.refused()) {
        std::printf("%s\n", refusal_text(*refused).c_str());
        return false;
    }
    const Located& located = *result.located();
    const Point x = scale_position(located.position, settings.scale);
    if (located.self_deviation) {
        std::printf("%.4f %.4f %.4f\n", x.x, x.y, *located.self_deviation);
    } else {
        std::printf("%.4f %.4f -\n", x.x, x.y);
    }
    return true;
}

// Every frame of the archive; a refused frame is a line of the output, not a failure.
int locate_session(const std::filesystem::path& file, const LocateInput& base) {
    SessionArchiveData archive;
    try {
        archive = read_session_archive(file);
    } catch (const NotASessionArchive& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    if (archive.temp.size() != archive.raw.size()) {
        std::fprintf(stderr,
                     "halvik-tool locate: %s holds %zu frames but %zu temperature readings\n",
                     file.string().c_str(), archive.raw.size(), archive.temp.size());
        return 1;
    }
    for (std::size_t i = 0; i < archive.raw.size(); ++i) {
        for (int capture : archive.raw[i]) {
            if (capture < 0 || capture > 65535) {
                std::fprintf(stderr, "halvik-tool locate: frame %zu of %s is not timer counts\n",
                             i + 1, file.string().c_str());
                return 1;
            }
        }
    }
    const Settings_data settings = fresh_settings("locate");
    for (std::size_t i = 0; i < archive.raw.size(); ++i) {
        LocateInput in = base;
        const auto& row = archive.raw[i];
        in.captures = {static_cast<std::uint16_t>(row[0]), static_cast<std::uint16_t>(row[1]),
                       static_cast<std::uint16_t>(row[2]), static_cast<std::uint16_t>(row[3])};
        in.temp = archive.temp[i];
        print_frame(in, settings);
    }
    return 0;
}

}  // namespace

int locate(const Args& args) {
    // The locator's console notes go to standard error, so standard output holds the result.
    console::set_sink([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    std::uint16_t version = 0;
    std::string cal_file, session_file;
    bool precise = false;
    std::vector<std::string> values;
    CommandLine line("locate", kLocateUsage,
                     "Locates one saved frame, or every frame of a saved session, as the station "
                     "does; prints \"x y self_deviation\" in mm.");
    CLI::App& app = line.app();
    app.add_option("ICR1 ICR3 ICR4 ICR5 TEMP", values, "one frame's timer counts and temperature");
    app.add_option("--session", session_file, "every frame of this session archive instead");
    app.add_flag("--precise", precise, "refine the main crossing (\"Precise location\")");
    app.add_option("--cal", cal_file, "the calibration file (default: the station's defaults)");
    app.add_option("--fw", version, "the firmware version (default 0)")->check(firmware_version());
    if (const auto done = line.parse(args)) return *done;
    CalibrationRecord cal;
    if (!cal_file.empty()) {
        const auto read = calibration_option("locate", cal_file);
        if (!read) return 1;
        cal = *read;
    }
    LocateInput in;
    in.cal = cal;
    in.fw_version = version;
    in.precise = precise;
    in.f = timer_rate_for_version(version, kDefaultTimerRate);
    if (!session_file.empty()) {
        if (!values.empty()) return line.usage();
        return locate_session(session_file, in);
    }
    if (values.size() != 5) return line.usage();
    std::array<std::uint16_t, 5> numbers{};
    for (std::size_t i = 0; i < 5; ++i) {
        const auto v = parse_u16(values[i]);
        if (!v) {
            std::fprintf(stderr, "halvik-tool locate: \"%s\" is not a count 0..65535\n",
                         values[i].c_str());
            return 2;
        }
        numbers[i] = *v;
    }
    in.captures = {numbers[0], numbers[1], numbers[2], numbers[3]};
    in.temp = numbers[4];
    return print_frame(in, fresh_settings("locate")) ? 0 : 1;
}

}  // namespace halvik::tool
