/*
 * Launches one lane's target simulator and scoring station, both working out of a single folder.
 * The target has to come first: it writes its terminal's path to a file, start() waits for that
 * path and stores it in the station's data directory, and only then does the station run. Shots go
 * in later through the target's input.
 */
#include "integration/range_lane.h"

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "core/settings_data.h"
#include "support/built_executable.h"
#include "support/eventually.h"
#include "target_link/last_port_file.h"

namespace halvik::testing {
namespace {

LaunchPlan target_plan(int lane, const std::string& netns, const std::filesystem::path& folder) {
    return {netns,
            {built_executable("tools/target-sim/halvik-target-sim").string(), "--path-file",
             (folder / "target-pty").string(), "--log", (folder / "target.log").string(), "--seed",
             std::to_string(lane)},
            {},
            folder / "target.out",
            true};
}

// XDG_DATA_HOME must stay the parent of data_dir(), or the station would miss the files written
// for it.
LaunchPlan station_plan(const std::string& netns, const std::filesystem::path& folder) {
    return {netns,
            // A lane's start command: a station killed mid-match resumes its session unasked.
            {built_executable("src/app/halvik-scoring").string(), "--unfinished-session=resume"},
            {{"XDG_DATA_HOME", (folder / "xdg").string()},
             {"HOME", (folder / "home").string()},
             {"XDG_RUNTIME_DIR", (folder / "runtime").string()},
             {"QT_QPA_PLATFORM", "offscreen"}},
            folder / "station.out",
            false};
}

}  // namespace

// folder_ is declared before both processes, so the plans read the member already filled, not the
// moved-from parameter.
RangeLane::RangeLane(int lane, const std::string& netns, std::filesystem::path folder)
    : lane_(lane),
      folder_(std::move(folder)),
      target_(target_plan(lane, netns, folder_)),
      station_(station_plan(netns, folder_)) {
    std::filesystem::create_directories(data_dir());
    std::filesystem::create_directories(folder_ / "home");
    std::filesystem::create_directories(folder_ / "runtime");
    // The XDG convention wants the runtime directory open to its owner alone (0700).
    std::filesystem::permissions(folder_ / "runtime", std::filesystem::perms::owner_all);
}

void RangeLane::start() {
    const auto path_file = folder_ / "target-pty";
    // A path left by an earlier start would end the wait below at once, with the old terminal.
    std::filesystem::remove(path_file);
    target_.start();
    std::string path;
    const bool started = eventually(
        [&] {
            std::ifstream(path_file) >> path;
            return !path.empty() || !target_.running();
        },
        std::chrono::seconds(10));
    // The wait also ends when the target exits early, so started alone does not prove there is a
    // path.
    if (!started || path.empty()) {
        throw std::runtime_error("lane " + std::to_string(lane_) +
                                 ": the virtual target did not start: " + target_.output_text());
    }
    write_station_files(path);
    station_.start();
}

void RangeLane::write_station_files(const std::string& target_path) const {
    Settings_data settings(data_dir());  // a new file with the defaults
    settings.lane = lane_;
    settings.allow_ip = true;
    settings.save_settings();
    write_last_port(data_dir(), target_path);
}

// Coordinates go out with six decimals: fire(20, 20) writes "shot 20.000000 20.000000" and a
// newline.
bool RangeLane::fire(double x, double y) {
    return target_.write_input("shot " + std::to_string(x) + " " + std::to_string(y) + "\n");
}

}  // namespace halvik::testing
