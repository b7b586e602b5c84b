// A failing step abandons the self-calibration started from the session's key: the shooting
// window's status line says why in red, nothing reaches the target, no window is reopened and
// success is not shown.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "calibration/calibration_launcher.h"
#include "calibration/self_calibrate.h"
#include "self_calibrate_fixture.h"
#include "support/archive_forge.h"
#include "support/console_capture.h"

namespace halvik {
namespace {

using namespace halvik::testing;

// Breaks one input or step of a self-calibration at a time and checks that it ends in
// CalibrationAbandoned with the cause in the window's status line. A Rig builds the intact setup:
// a temporary working folder, a station whose window already holds the five shots, and matching
// archive and distance files queued for the prompter. The folder is the first member, so it is
// current before anything else is built and is left last. A Case then spoils one piece before the
// session starts the calibration. The two replay tests instead give a launcher a window that fails
// after the upload.
struct Rig {
    WorkingFolder folder;
    CalibrationStation cs;
    TrueTarget truth = air_target_off_nominal();
    std::vector<Point> group = firing_order_group();
    SelfCalibrationLauncher launcher{cs.station.main, cs.prompter, &cs.link, cs.opener};
    FakeWindow* live = nullptr;

    Rig() {
        // The station keeps a pointer to this Rig's own launcher, so a Rig must not be copied or
        // moved.
        cs.station.services.calibration = &launcher;
        live = &cs.station.open_window();
        const auto frames = frames_of(truth, group);
        // Frames, readings and positions are all in firing order, so index i means the same shot
        // in each. The casts are needed because int does not narrow to uint16_t inside braces.
        for (std::size_t i = 0; i < group.size(); ++i) {
            live->record_frame(
                {static_cast<std::uint16_t>(frames[i][0]), static_cast<std::uint16_t>(frames[i][1]),
                 static_cast<std::uint16_t>(frames[i][2]),
                 static_cast<std::uint16_t>(frames[i][3])},
                truth.readings[i], 0);
            live->append_target_number(1);
            live->add_shot(group[i].x, group[i].y);
        }
        // Relative names, so both files land in the temporary folder. The cases below overwrite
        // them under the same names.
        write_group_archive("group.npz", group, frames, truth.readings);
        write_distance_file("holes.csv", group);
        // The archive is answered first, the distance file second.
        cs.prompter.opened_files = {"group.npz", "holes.csv"};
    }
};

void write_text(const char* name, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // calibration opens the file.
    std::ofstream(name) << text;
}

struct Case {
    const char* name;
    std::function<void(Rig&)> arrange;
    const char* expected;  // part of the status text
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the bytes
// of the struct.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

const Case kCases[] = {
    {"missing_session_file", [](Rig& r) { r.cs.prompter.opened_files = {"nowhere.npz"}; },
     "nowhere.npz: not a session archive: cannot open"},
    {"session_file_without_frames",
     [](Rig&) {
         // Shots and readings agree at three each, so the absent raw array is what gets reported.
         write_npz("group.npz", {{"shots", npy_float64({1, 2, 3, 4, 5, 6}, {3, 2})},
                                 {"temp", npy_int64({179, 179, 179}, {3})}});
     },
     "group.npz: not a session archive: archive has no array raw"},
    // A damaged archive whose frame shape wraps the byte count to zero: refused, not read.
    {"session_file_with_a_wrapping_shape",
     [](Rig&) {
         // The first dimension is 2^61. Times 4 columns that is 2^63 elements, and times 8 bytes
         // 2^66, which is 0 in 64 bits. A size check made after multiplying would see an empty
         // array.
         write_bytes("group.npz",
                     stored_zip(session_with(
                         "raw.npy",
                         {"raw.npy",
                          npy_member(npy_dictionary("<i8", true, "2305843009213693952, 4"), {})})));
     },
     "group.npz: not a session archive: NPY shape is too large"},
    {"session_file_with_an_element_type_without_size",
     [](Rig&) {
         // "<i" gives the byte order and the kind but no width, so no element size can be worked
         // out. The shape itself fits the five readings.
         write_bytes(
             "group.npz",
             stored_zip(session_with(
                 "temp.npy", {"temp.npy", npy_member(npy_dictionary("<i", false, "5,"), {})})));
     },
     "group.npz: not a session archive: unsupported element type <i"},
    {"frames_and_shots_disagree",
     [](Rig& r) {
         // Dropping the last frame leaves 4 frames beside 5 positions and 5 readings.
         auto frames = frames_of(r.truth, r.group);
         frames.pop_back();
         write_group_archive("group.npz", r.group, frames, r.truth.readings);
     },
     "holds 5 shots but 4 frames"},
    {"malformed_distance_file",
     [](Rig&) {
         // The first field of a row is its shot number, so the x in row 1 stands under shot 3.
         // Fields below the diagonal are empty here.
         write_text("holes.csv",
                    "s;1;2;3;4;5\n1;0;10;x;12;15\n2;;0;11;14;11\n3;;;0;9;8\n4;;;;0;7\n5;;;;;0\n");
     },
     "no distance between shots 1 and 3"},
    {"distances_of_another_group",
     [](Rig& r) {
         // A well-formed file, but for the first four holes only, against five shots in the
         // archive.
         write_distance_file("holes.csv", {r.group.begin(), r.group.begin() + 4});
     },
     "Shots don't match"},
    {"triangle_violation",
     [](Rig&) {
         // Shots 1-2 and 1-3 are 10 apart but 2-3 is 30, and 10 + 10 is less than 30.
         write_text("holes.csv",
                    "s;1;2;3;4;5\n1;0;10;10;12;15\n2;;0;30;14;11\n3;;;0;9;8\n4;;;;0;7\n5;;;;;0\n");
     },
     "do not form a triangle"},
    {"every_typed_distance_cancelled", [](Rig& r) { r.cs.prompter.opened_files = {"group.npz"}; },
     "shots 1 and 2 are measured at the same place"},
    {"fit_fails_on_a_frame_without_crossing",
     [](Rig& r) {
         auto frames = frames_of(r.truth, r.group);
         // The third count lies about 30000 after the others, but there are still five frames for
         // five shots. The archive therefore loads and the failure comes in the fit.
         frames[2] = {30000, 30100, 60000, 30050};
         write_group_archive("group.npz", r.group, frames, r.truth.readings);
     },
     "fitting the calibration"},
    {"upload_refused_by_the_port", [](Rig& r) { r.cs.port().fail_next_write("port gone"); },
     "upload to the target failed: port gone"},
};

class AbandonedCalibration : public ::testing::TestWithParam<Case> {};

TEST_P(AbandonedCalibration, says_why_in_red_and_uploads_nothing) {
    Rig rig;
    GetParam().arrange(rig);
    // Started after arrange, so only the calibration's own lines are captured.
    ConsoleCapture console;
    // Goes through the session, as the key does, and so reaches the launcher that the Rig
    // registered with the station.
    EXPECT_THROW(rig.live->session().self_cal("all"), CalibrationAbandoned);

    const FakeWindow& window = *rig.live;
    EXPECT_TRUE(window.status_text.starts_with("Calibration abandoned: ")) << window.status_text;
    EXPECT_NE(window.status_text.find(GetParam().expected), std::string::npos)
        << window.status_text;
    EXPECT_EQ(window.status_colour, "red");
    EXPECT_EQ(window.calibrating_labels, 1);
    // upload_writes looks for the first "w" the port received, so for the refused upload this also
    // shows that the failed write was not recorded.
    EXPECT_TRUE(rig.cs.upload_writes().empty());
    // The one window is the one the Rig opened.
    EXPECT_EQ(rig.cs.station.windows.size(), 1u);
    EXPECT_FALSE(rig.launcher.autocal);
    EXPECT_FALSE(std::filesystem::exists(rig.folder.path() / "cal_report.pdf"));
    EXPECT_TRUE(console.contains("Calibration abandoned: "));
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Steps, AbandonedCalibration, ::testing::ValuesIn(kCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A session parent that hands everything but its reset to a fake window and leaves the port
// alone; each window below says what its reset does.
class ForwardingParent : public SessionParent {
  public:
    // Holds only a reference, so the fake window must outlive this object.
    explicit ForwardingParent(FakeWindow& w) : w_(w) {}
    MainWindow& mainwindow() override { return w_.mainwindow(); }
    // Hands out the fake itself, so shots and status texts bypass this class unless a derived
    // window overrides link().
    ShootingWindowLink& link() override { return w_; }
    Session& session() override { return w_.session(); }
    Clock& clock() override { return w_.clock(); }
    const std::vector<double>& timestamps() const override { return w_.timestamps(); }
    std::string date() const override { return w_.date(); }
    void set_start_time(double s) override { w_.set_start_time(s); }
    void set_shot_counter_label(int n) override { w_.set_shot_counter_label(n); }
    void set_total_label(const std::string& t) override { w_.set_total_label(t); }
    void set_inner_tens_label(const std::string& t) override { w_.set_inner_tens_label(t); }
    void set_latest_score_label(const std::string& t) override { w_.set_latest_score_label(t); }
    void redraw_score_board() override { w_.redraw_score_board(); }
    void shots_removed_warning() override { w_.shots_removed_warning(); }
    void show_calibrating_label() override { w_.show_calibrating_label(); }
    void reopen_serial() override {}

  protected:
    FakeWindow& w_;
};

// A shooting window whose reset fails to open the next one.
class StuckWindow : public ForwardingParent {
  public:
    using ForwardingParent::ForwardingParent;
    SessionParent& reset() override {
        // A plain runtime_error, so the test also shows that the launcher turns it into
        // CalibrationAbandoned.
        throw std::runtime_error("The practice window did not reopen");
    }
};

TEST(AbandonedReplay, a_window_that_does_not_reopen_abandons_after_the_upload) {
    Rig rig;
    StuckWindow stuck(*rig.live);
    // A second launcher, called directly. Its last argument supplies the window to work on and
    // captures stuck by reference, so stuck is declared first and outlives it.
    SelfCalibrationLauncher launcher(rig.cs.station.main, rig.cs.prompter, &rig.cs.link,
                                     rig.cs.opener, [&] { return &stuck; });
    ConsoleCapture console;
    EXPECT_THROW(launcher.self_calibrate("all"), CalibrationAbandoned);
    // StuckWindow leaves link() to its base, so the status arrives at the fake window underneath.
    EXPECT_NE(rig.live->status_text.find("did not reopen"), std::string::npos)
        << rig.live->status_text;
    EXPECT_EQ(rig.live->status_colour, "red");
    // The values went to the target before the replay, and stay there.
    EXPECT_EQ(rig.cs.upload_writes().size(), 5u);
}

// A shooting window whose paper feed after a shown shot fails once it has been reopened, as a
// target that is unplugged during the replay does.
class FeedFailingWindow : public ForwardingParent, public ShootingWindowLink {
  public:
    FeedFailingWindow(FakeWindow& w, bool feed_fails)
        : ForwardingParent(w), feed_fails_(feed_fails) {}
    // Returns this object rather than the fake; otherwise on_Shot below would never be called.
    ShootingWindowLink& link() override { return *this; }
    SessionParent& reset() override {
        // The first window is made with false and each reopened one with true, so the feed fails
        // only in the replay. The cast to a reference throws if the fake's reset gives back some
        // other type.
        next_ = std::make_unique<FeedFailingWindow>(dynamic_cast<FakeWindow&>(w_.reset()), true);
        return *next_;
    }

    void record_frame(const std::array<std::uint16_t, 4>& c, int temp, int port) override {
        w_.record_frame(c, temp, port);
    }
    void append_target_number(int number) override { w_.append_target_number(number); }
    void add_shot(double x, double y) override { w_.add_shot(x, y); }
    void add_miss() override { w_.add_miss(); }
    void set_status(const std::string& text, const Colour& colour) override {
        w_.set_status(text, colour);
    }
    void set_status_text(const std::string& text) override { w_.set_status_text(text); }
    void set_status_colour(const Colour& colour) override { w_.set_status_colour(colour); }
    void late_shot() override {}
    void on_Miss() override {}
    void clearTarget() override { w_.clearTarget(); }
    void on_Shot() override {
        // Thrown before forwarding, so the fake window is not told of this shot.
        if (feed_fails_) throw SerialError("paper feed: port gone");
        w_.on_Shot();
    }
    void on_connection_lost() override {}
    void on_connection_restored() override {}
    void close() override {}

  private:
    bool feed_fails_;
    // Each window owns the one its reset opened, so the reference returned by reset stays valid
    // while this window lives and is not reset again.
    std::unique_ptr<FeedFailingWindow> next_;
};

TEST(AbandonedReplay, a_target_write_failing_in_the_replay_is_not_reported_as_the_upload) {
    Rig rig;
    FeedFailingWindow window(*rig.live, false);
    SelfCalibrationLauncher launcher(rig.cs.station.main, rig.cs.prompter, &rig.cs.link,
                                     rig.cs.opener, [&] { return &window; });
    ConsoleCapture console;
    EXPECT_THROW(launcher.self_calibrate("all"), CalibrationAbandoned);
    // The reset has moved on to another window, so the status is read from the station's current
    // one and not from rig.live.
    const std::string status = rig.cs.station.window().status_text;
    EXPECT_TRUE(status.starts_with("Calibration abandoned: replaying the shots: ")) << status;
    EXPECT_NE(status.find("paper feed: port gone"), std::string::npos) << status;
    // A SerialError can come from the upload or from the paper feed, so the message has to follow
    // the step that was running, not the exception type.
    EXPECT_EQ(status.find("upload"), std::string::npos) << status;
    // The upload itself went through.
    EXPECT_EQ(rig.cs.upload_writes().size(), 5u);
}

}  // namespace
}  // namespace halvik
