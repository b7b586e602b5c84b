#pragma once
// One lane of a range on one machine, inside its network namespace: the virtual target on a
// pseudo-terminal and a real station process (offscreen) in a data directory of its own, whose
// settings name the lane, allow remote control on the standard range ports and know the
// target's terminal as the last port that answered. The master address is left at the
// default, so the station learns the real one from discovery. The station is started as a lane
// is, resuming an unfinished session without asking, so it can be killed and started again.

#include <filesystem>
#include <string>

#include "support/namespaced_process.h"

namespace halvik::testing {

class RangeLane {
  public:
    // `folder` is the lane's own (created); nothing starts yet.
    RangeLane(int lane, const std::string& netns, std::filesystem::path folder);

    // The target, then its pseudo-terminal in the station's files, then the station.
    void start();
    // "shot X Y" to the virtual target: it reports a hit at (x, y) mm.
    bool fire(double x, double y);

    int lane() const { return lane_; }
    std::filesystem::path data_dir() const { return folder_ / "xdg" / "Scoring"; }
    NamespacedProcess& target() { return target_; }
    NamespacedProcess& station() { return station_; }

  private:
    void write_station_files(const std::string& target_path) const;

    int lane_;
    std::filesystem::path folder_;
    NamespacedProcess target_;
    NamespacedProcess station_;
};

}  // namespace halvik::testing
