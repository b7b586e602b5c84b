// The station's start-up against the virtual target on a pseudo-terminal: the last port is
// tried first, the version and the calibration are read, the main window shows "Connected",
// and the tick chain starts and takes the target's frames.

// The virtual target's header names a member `emit`, which Qt defines as a macro: it comes
// before any Qt header.
#include "link_fixture.h"

#include <QCoreApplication>
#include "station/qt_devices.h"
#include "station/station.h"
#include "target_link/last_port_file.h"
#include "ui/charts/histogram_view.h"
#include "ui/recording_station_windows.h"

namespace halvik::testing {
namespace {

using namespace std::chrono_literals;

class StationOnTarget : public ::testing::Test {
  protected:
    TempDataDir dir;
    ConsoleCapture console;
    ShortenedClock clock{20};
    QtSerialPortFactory factory;
    ScriptedPrompter prompter;
    NoFileOpener opener;
    RecordingStationWindows windows;
    QtStationParts parts;
    ChartHistogramRenderer histogram;
    int list_calls = 0;
};

TEST_F(StationOnTarget, connects_through_the_last_port_and_reads_version_and_calibration) {
    sim::SimOptions options;
    options.link_path = (dir.root() / "ttyTARGET").string();
    options.seed = 3;
    sim::TargetSim target(options);
    target.with([](sim::FirmwareModel& m) {
        m.firmware_version = 1500;
        m.true_calibration.M1x = -101.25;
        m.store_calibration(m.true_calibration);
    });
    target.start();
    std::filesystem::create_directories(dir.data_dir());
    write_last_port(dir.data_dir(), options.link_path);

    Station station({factory, clock, prompter,
                     [this] {
                         ++list_calls;
                         return std::vector<std::string>{};
                     },
                     parts.scheduler, parts.ui_poster, histogram, &opener},
                    windows);
    station.start();
    EXPECT_EQ(windows.view.info_labels, std::vector<std::string>{"Connecting on yellow"});
    ASSERT_TRUE(eventually([&] { return station.connection_done(); }, 20s, run_events));

    MainWindow& mw = station.mainwindow();
    EXPECT_EQ(windows.view.info_labels.back(), "Connected on green");
    EXPECT_EQ(list_calls, 0);  // the last port answered: no search
    EXPECT_EQ(mw.target.port_name(), options.link_path);
    EXPECT_EQ(mw.target.fw_version, 1500);
    EXPECT_EQ(mw.target.f, 2'000'000.0);
    EXPECT_EQ(windows.view.target_label, "Halvik Vireo");
    ASSERT_EQ(mw.target.cal_data().size(), 1U);
    EXPECT_DOUBLE_EQ(mw.target.cal_data()[0].M1x, -101.25);
    EXPECT_TRUE(mw.settings.calibrated);
    EXPECT_EQ(windows.view.messages,
              (std::vector<std::string>{"Checking port " + options.link_path, "FW version 1500",
                                        "Fetching calibration data", "Calibration data OK"}));
    EXPECT_TRUE(std::filesystem::exists(dir.data_dir() / "lastcal.cal"));

    // The first tick follows; in the main window a shot is discarded, counted and acknowledged.
    target.clear_received();
    target.shot(12.0, -30.0);
    EXPECT_TRUE(eventually([&] { return mw.target.main_window_shots == 1; }, 5s, run_events));
    EXPECT_TRUE(target.wait_for("e", 1, 2.0));

    station.on_closing();
    EXPECT_EQ(mw.target.port_count(), 0u);
    EXPECT_TRUE(console.contains("byebye"));
}

TEST_F(StationOnTarget, no_target_anywhere_leaves_no_target_on_red_and_the_window_usable) {
    Station station({factory, clock, prompter, [] { return std::vector<std::string>{}; },
                     parts.scheduler, parts.ui_poster, histogram, &opener},
                    windows);
    station.start_window();
    station.connect_and_start_ticks();
    EXPECT_EQ(windows.view.info_labels.back(), "No Target on red");
    EXPECT_EQ(station.mainwindow().target.port_count(), 0u);
    EXPECT_EQ(windows.events, std::vector<std::string>{"build"});
    station.on_closing();
}

}  // namespace
}  // namespace halvik::testing
