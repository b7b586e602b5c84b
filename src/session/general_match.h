#pragma once
// `general_match`: the logic of the one window in which shooting happens, in practice and in
// every kind of match. It owns the window's Session, keeps the scoreboard, shows the face with
// its shots and signs, and handles the keys and buttons. A ShootingView draws it.

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/views.h"
#include "session/display_face_cache.h"
#include "session/follow_zoom.h"
#include "session/session.h"
#include "session/session_parent.h"
#include "session/shooting_view.h"
#include "session/station_shell.h"

namespace halvik {

class general_match;

// The match subsystem's part of the window: the phase elements, the checks after a shot, the
// timer programs and the match log. The match library builds on the session, so the window
// reaches its match part through this interface; without one the window is a plain practice.
class WindowMatchPart {
  public:
    virtual ~WindowMatchPart() = default;
    // End of opening: the log header and the phase elements of the opening status.
    virtual void on_open() = 0;
    // `update_log_file` and `update_log_file_on_exit`.
    virtual void log_shot() = 0;
    virtual void log_exit() = 0;
    // The checks at the end of on_Shot and on_Miss.
    virtual void after_shot() = 0;
    virtual void after_miss() = 0;
    // A phase or timer button; false when the button is not the match part's.
    virtual bool on_button(Button button) = 0;
    // The load countdown ("START" of the timer row, the space key with `timer` on).
    virtual void start_load_timer() = 0;
    // A resumed session: the phase elements of `phase`, reached without its side effects.
    virtual void restore_phase(AppStatus phase) { (void)phase; }
};
using WindowMatchPartFactory = std::function<std::unique_ptr<WindowMatchPart>(general_match&)>;

// Font size of scoreboard and buttons for a window of this width.
int shooting_font_size(int window_width);
// The window's size on a screen with this available area.
ScreenSize shooting_window_size(ScreenSize available);
// "%d:%d:%d" of hours, minutes and seconds, without leading zeros.
std::string elapsed_text(double seconds);
// The face as displayed: the square of side W/zoom around the centre of the non-black content
// (black outside the raster), scaled to side x side. An RGB copy; `picture` is not changed.
cv::Mat display_face(const cv::Mat& picture, double zoom, int side);
// The square `wanted` of the raster (black where it leaves the raster), scaled to side x side.
cv::Mat display_square(const cv::Mat& picture, const cv::Rect& wanted, int side);
// The square display_face shows at a zoom: side W/zoom around the centre of the content.
cv::Rect zoom_square(const cv::Mat& picture, double zoom);
// Where display_square puts the raster: the part of it shown (`inside`, empty when none) and
// where that part lands in the display (`target`).
struct DisplayGeometry {
    cv::Rect inside;
    cv::Rect target;
};
DisplayGeometry square_geometry(const cv::Mat& picture, const cv::Rect& wanted, int side);

class general_match : public ShootingWindowLink, public SessionParent {
  public:
    // One key of the window: its name as the view reports it ("h", "space", "Left"), the words
    // of the help text, and what it does. The key handler dispatches on this table and the help
    // text is made from it, so the two cannot differ.
    struct KeyBinding {
        std::string_view key;
        std::string_view help;
        void (*action)(general_match&);
    };
    static const std::vector<KeyBinding>& key_table();
    // "b: Clear target" and so on, one key a line, in the table's order.
    static std::string key_help();

    static constexpr double kZoomStep = 0.25;
    static constexpr double kMinZoom = 0.25;  // the crop is undefined at zoom 0

    // Opens the window: the view is built, the session created, the face shown. `face`
    // replaces the discipline's face (tests).
    general_match(ShootingContext context, ShootingView& view,
                  WindowMatchPartFactory match_part = {},
                  std::unique_ptr<TargetFace> face = nullptr);
    ~general_match() override;
    general_match(const general_match&) = delete;
    general_match& operator=(const general_match&) = delete;

    // --- ShootingWindowLink ---
    void record_frame(const std::array<std::uint16_t, 4>& captures, int temp, int port) override;
    void append_target_number(int number) override;
    void add_shot(double x, double y) override;
    void note_shot_covariance(const CovarianceRow& covariance) override;
    void add_miss() override;
    void set_status(const std::string& text, const Colour& colour) override;
    void set_status_text(const std::string& text) override;
    void set_status_colour(const Colour& colour) override;
    void late_shot() override;
    void on_Miss() override;
    void clearTarget() override;
    void on_Shot() override;
    void on_connection_lost() override;
    void on_connection_restored() override;
    void close() override;

    // --- SessionParent ---
    MainWindow& mainwindow() override { return context_.mainwindow; }
    ShootingWindowLink& link() override { return *this; }
    Session& session() override { return *session_; }
    Clock& clock() override { return context_.clock; }
    const std::vector<double>& timestamps() const override { return timestamps_; }
    std::string date() const override { return date_; }
    void set_start_time(double seconds) override { start_time = seconds; }
    double shot_time() const override;
    void set_shot_counter_label(int shot_counter) override;
    void set_total_label(const std::string& text) override;
    void set_inner_tens_label(const std::string& text) override;
    void set_latest_score_label(const std::string& text) override;
    void redraw_score_board() override;
    void shots_removed_warning() override;
    void show_calibrating_label() override;
    SessionParent& reset() override;
    void reopen_serial() override;

    // --- user events from the view ---
    void on_key(const std::string& key);
    void on_button(Button button);
    // QUIT and the window frame: with counted shots the shooter keeps them for next time,
    // clears them, or cancels (the window stays open).
    void on_closing();
    // RESET and key "D": with counted shots, true only when the shooter confirms.
    bool confirm_reset();

    // --- the journal ---
    // A phase change (status or sighters) since the last journal line goes into the journal.
    void journal_phase();
    // True while a resumed standalone match waits for the shooter to continue its clock.
    bool clock_paused() const { return paused_elapsed_.has_value(); }
    void continue_clock();

    // --- the display ---
    void update_target();
    void update_score_board();
    void update_time();
    void practise_sighter();
    // The manual zoom, around the face's centre; it ends the follow zoom.
    void zoom_in();
    void zoom_out();
    // Key "Z": the face follows the counted shots of the current string (the one shown in
    // replay), or goes back to the manual zoom.
    void toggle_follow_zoom();
    bool follow_zoom() const { return follow_zoom_; }
    // The square of the face shown while following; none while the manual zoom is shown (the
    // follow zoom off, no shot of the string yet, sighters on the face).
    std::optional<FaceSquare> followed_square() const;

    // --- the coach's view ---
    // Key "G": the statistics panel shown or hidden.
    void toggle_statistics();
    bool statistics_shown() const { return statistics_shown_; }
    // Key "S": the kept sighters on the face, with their statistics.
    void toggle_sighters_view();
    bool sighters_view() const { return sighters_view_; }
    // The sighters of this window, kept after a match leaves sighting (never counted).
    const ShotList& kept_sighters() const { return kept_sighters_; }
    // Replay: the face shows counted shots 1..k, the scoreboard marks shot k, the statistics
    // are those of 1..k. No value while live.
    void replay_back();
    void replay_forward();
    void replay_first();
    void replay_live();
    std::optional<int> replay_position() const { return replay_; }
    // Refreshes the panel from the session (every shot, removal and clear).
    void refresh_statistics();

    // --- signs ---
    void shots_full_warning();
    void debug_mode_warning();
    void shooter_message(const std::string& text);
    void remove_shooter_message();
    void remove_late_shot();

    // --- what the match part changes ---
    void show(Element element, bool visible = true);
    void hide(Element element) { show(element, false); }
    void set_text(Element element, const std::string& text);
    // The scoreboard replaced by an empty one and its cell lists emptied.
    void clear_score_board();
    // Latest score, total and inner tens emptied, shot counter 0 (a match leaves sighting).
    void clear_score_labels();
    void set_time_text(const std::string& text);

    ShootingContext& context() { return context_; }
    StationShell& shell() { return context_.shell; }
    Prompter& prompter() { return context_.prompter; }
    ShootingView& view() { return view_; }
    WindowMatchPart* match_part() { return match_part_.get(); }
    // True once the window has been closed or reset; it then ignores everything.
    bool closed() const { return closed_; }
    const WindowSetup& setup() const { return setup_; }

    // The scoreboard's cells, in order of creation.
    const std::vector<ScoreCell>& score_labels() const { return score_labels_; }
    const std::vector<ScoreCell>& series_labels() const { return series_labels_; }
    const std::vector<ScoreCell>& string_scores() const { return string_scores_; }
    const std::vector<std::string>& shooter_messages() const { return shooter_messages_; }

    std::string discipline;
    bool decimals = false;
    double zoom = 1.0;
    double start_time = 0;
    int day = 1;
    std::string month;
    int year = 1970;
    int scoreboard_fontsize = 10;
    int button_fontsize = 10;
    std::string last_score;

  private:
    // Held by every user action. A user action can pause (a dialog, a target connection) and
    // the event loop then runs; the view is destroyed only when the outermost action has
    // returned, so nothing on the stack loses its window or session.
    class BusyScope {
      public:
        explicit BusyScope(general_match& window) : window_(window) { ++window_.busy_; }
        ~BusyScope();
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

      private:
        general_match& window_;
    };
    void destroy_view();
    // A key or button whose action failed: one console line, and the words in this window
    // or, when the action closed it, in the main window.
    void back_to_main_window();
    void tell_failure(const std::string& action, const std::exception& e);
    void open(WindowMatchPartFactory& match_part, std::unique_ptr<TargetFace> face);
    void take_date();
    void write_header();
    void create_buttons();
    void show_counts();
    void append_timestamp();
    void feed_after_shot();
    void add_cell(std::vector<ScoreCell>& list, const ScoreCell& cell);
    std::string score_cell_text(double score) const;
    void remove_shot_dialog();
    void self_calibration(const std::string& mode);
    void threshold_dialog();
    void connect_new_target();
    void leave(bool bullet_test_mode_off);
    void begin_journal();
    void resume(const RecordedSession& recorded);
    void end_journal(SessionEnd how);
    std::optional<SessionEnd> ask_before_quit();
    int counted_shots() const;
    bool debug() const;
    bool is_practise() const;
    void leave_follow_zoom();

    ShootingContext context_;
    ShootingView& view_;
    WindowSetup setup_;
    std::unique_ptr<Session> session_;
    std::unique_ptr<WindowMatchPart> match_part_;
    std::vector<double> timestamps_;
    std::string date_;
    std::vector<ScoreCell> score_labels_, series_labels_, string_scores_;
    std::vector<std::string> shooter_messages_;
    bool closed_ = false;
    int busy_ = 0;
    bool destroy_pending_ = false;
    std::optional<AppStatus> journalled_status_;
    bool journalled_sighters_ = false;
    std::optional<double> paused_elapsed_;

    // The coach's view (general_match_coach.cpp).
    void replay_to(std::optional<int> k);
    void show_coach_face();
    // The session's latest shot joins the kept sighters.
    void keep_sighter();
    // A shot removed in a match's sighting (`phase`) leaves the kept sighters too.
    void sighting_shot_removed(AppStatus phase);
    void show_direction();
    bool statistics_shown_ = false;
    bool follow_zoom_ = false;
    bool sighters_view_ = false;
    std::optional<int> replay_;
    std::optional<std::pair<int, int>> highlighted_;
    ShotList kept_sighters_;
    cv::Mat coach_picture_;     // the face the view shows instead of the session's, or empty
    DisplayFaceCache display_;  // the face as last shown, scaled again only where it changed
};

}  // namespace halvik
