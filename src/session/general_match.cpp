/*
 * Runs the shooting window from opening to closing: it passes incoming shots and misses to the
 * session and turns the session's state into labels, scoreboard cells and a cropped face picture
 * in the view. After a shot or miss the display is updated first, then the paper is fed, and the
 * match part's checks come last. The `closed_` flag ties the rest together: closing and resetting
 * set it before the view goes away, and later events and view updates are then dropped. The
 * scoreboard is extended cell by cell during shooting, but rebuilt from the session's lists when a
 * redraw is asked for.
 */
#include "session/general_match.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <exception>
#include <stdexcept>

#include "core/clock.h"
#include "core/console.h"
#include "core/main_window.h"
#include "core/prompter.h"
#include "faces/face_table.h"
#include "protocol/commands.h"
#include "session/discipline_catalogue.h"
#include "session/score_rules.h"
#include "session/speech.h"
#include "session/statistics_text.h"

namespace halvik {
namespace {

constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Runs a step of the shot path and keeps its failure for later.
template <typename Step>
std::exception_ptr capture(Step step) {
    // A null result means the step succeeded, so callers can test the returned pointer directly
    // and rethrow it once the remaining work is done.
    try {
        step();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// The format must take exactly one int. Text longer than 63 characters is cut off by the buffer,
// not written past it.
std::string format_int(const char* format, int value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

}  // namespace

// The view is held by reference, so it must outlive every use this window makes of it, including a
// destruction postponed by a `BusyScope`.
general_match::general_match(ShootingContext context, ShootingView& view,
                             WindowMatchPartFactory match_part, std::unique_ptr<TargetFace> face)
    : context_(context), view_(view) {
    try {
        open(match_part, std::move(face));
    } catch (...) {
        // No destructor runs for a window that failed to open: it must not stay registered.
        if (context_.mainwindow.practise_window == this) {
            context_.mainwindow.practise_window = nullptr;
        }
        throw;
    }
}

// The check matters after `reset()`: the registered window may by then be the successor, and
// clearing the pointer blindly would unregister it.
general_match::~general_match() {
    if (context_.mainwindow.practise_window == this) {
        context_.mainwindow.practise_window = nullptr;
    }
}

// The order counts: the session is created before the view's labels are filled, since they show
// its state, and the match part comes after both because it receives this window and may use them
// at once.
void general_match::open(WindowMatchPartFactory& match_part, std::unique_ptr<TargetFace> face) {
    MainWindow& mw = context_.mainwindow;
    const ScreenSize size = shooting_window_size(view_.available_screen());
    setup_.width = size.width;
    setup_.height = size.height;
    setup_.title = std::string("Match - ") + discipline_display_name(mw.discipline);
    setup_.timer_row = mw.settings.timer;

    // Becomes true only when both port calls return. A SerialError in either is printed and the
    // window opens all the same, with a red status further down in place of "Ready".
    bool armed = false;
    if (mw.target.connection_status && mw.target.has_port()) {
        try {
            mw.target.port()->send(window_open_command());
            mw.target.port()->reset_input_buffer();
            armed = true;
        } catch (const SerialError& e) {
            console::line(std::string("Window open command failed: ") + e.what());
        }
    }

    // Set before the session exists, because the session is handed this window as its parent and
    // can ask it for the date.
    take_date();
    discipline = mw.discipline;
    decimals = mw.decimals;
    sighters_practise = false;
    string_count = 0;
    correction = {0.0, 0.0};
    session_ = std::make_unique<Session>(*this, context_.services, std::move(face));
    mw.write_failures.new_session();  // each kind that fails in this session is told again
    zoom = opening_zoom(discipline, setup_.width);
    start_time = context_.clock.now();
    scoreboard_fontsize = button_fontsize = shooting_font_size(setup_.width);
    setup_.scoreboard_fontsize = scoreboard_fontsize;
    setup_.button_fontsize = button_fontsize;

    view_.build(setup_);
    write_header();
    create_buttons();
    // From here on other code can reach this window through the main window. If a later step
    // throws, the constructor takes the registration back.
    mw.practise_window = this;
    if (armed) {
        view_.set_status("Ready", "green");
    } else if (mw.target.connection_slip_counter > 0) {
        on_connection_lost();  // the target dropped out and has not come back yet
    } else {
        // Shots cannot come: the shooter must see why before the first one.
        view_.set_status("No target", "red");
    }

    if (match_part) {
        // Stored before `on_open` runs, so that `match_part()` already returns it while the part
        // sets up its elements.
        match_part_ = match_part(*this);
    }
    if (match_part_) {
        match_part_->on_open();
    }
    // A resumed session is restored after the match part has opened, so its phase is applied on
    // top of the opening elements. A fresh session starts its journal here instead.
    if (context_.resume) {
        resume(*context_.resume);
    } else {
        begin_journal();
    }
    if (debug()) {
        debug_mode_warning();
    }
    if (mw.settings.voice) {
        Speaker& speaker =
            context_.services.speaker ? *context_.services.speaker : station_speaker();
        speaker.speak("Speech mode enabled");
    }
    // Comes last so that the first picture includes whatever resuming has changed in the session.
    update_target();
}

void general_match::take_date() {
    // localtime_r counts months from 0, which fits the index into `kMonths`, and years from 1900.
    // The seventh of March 2024 becomes "7-Mar-2024", with no leading zero for the day.
    const auto now = static_cast<std::time_t>(std::floor(context_.clock.now()));
    std::tm local{};
    localtime_r(&now, &local);
    day = local.tm_mday;
    month = kMonths[local.tm_mon];
    year = local.tm_year + 1900;
    date_ = format_int("%d-", day) + month + format_int("-%d", year);
}

void general_match::write_header() {
    const Settings_data& settings = context_.mainwindow.settings;
    set_text(Element::ShooterName, settings.shooter_name);
    set_text(Element::ClubName, settings.club_name);
    std::string event = settings.series;
    // Practice shows the bare series name. A match adds its length: 60 shots give "(60 shots)", or
    // "(3x20 shots)" in three positions, where the count is divided over the positions.
    if (!is_practise()) {
        const int shots = settings.match_shots;
        const std::string count =
            discipline == "50m_3positions" ? format_int("3x%d", shots / 3) : std::to_string(shots);
        event = settings.series + " (" + count + " shots)";
    }
    set_text(Element::Event, event);
    set_text(Element::Discipline, discipline_display_name(discipline));
    set_text(Element::Date, format_int("%d.", day) + month + format_int(" %d", year));
}

// Puts the labels and buttons into their opening state. It needs the built view, the session and
// the font and timer choices in `setup_`, so `open` calls it after those are ready.
void general_match::create_buttons() {
    const Settings_data& settings = context_.mainwindow.settings;
    const bool practice = is_practise();
    for (Element always :
         {Element::ShooterName, Element::ClubName, Element::Event, Element::Date,
          Element::LatestScore, Element::Total, Element::InnerTens, Element::Time,
          Element::TimeTitle, Element::QuitButton, Element::ReportButton, Element::ZoomOut,
          Element::ZoomIn, Element::TargetButtons, Element::Discipline, Element::ReplayButtons}) {
        show(always);
    }
    set_text(Element::QuitButton, "QUIT");
    set_text(Element::ResetButton, "RESET");
    show(Element::ResetButton, practice);
    set_text(Element::ReportButton, settings.bullet_test_mode ? "TEST \nREPORT" : "SAVE \nPDF");
    set_text(Element::ZoomOut, "-");
    set_text(Element::ZoomIn, "+");
    set_text(Element::Feed, "FEED");
    show(Element::Feed, debug());
    set_text(Element::SightersButton, "SIGHTERS\nON");
    show(Element::SightersButton, practice && !debug());
    set_text(Element::CenterGroupButton, "CENTER \nGROUP");
    show(Element::CenterGroupButton, practice && settings.bullet_test_mode);
    show(Element::SighterMark, session_->sighters);
    set_text(Element::ConnectionLost, "Connection lost");
    hide(Element::ConnectionLost);

    set_text(Element::LatestScore, "");
    set_text(Element::ShotCounter, "0");
    // The shot counter and the accuracy text exclude each other: debug mode shows the accuracy,
    // normal mode the counter. `show_counts` makes the same choice when it writes them.
    show(Element::ShotCounter, !debug());
    set_text(Element::Accuracy, "");
    show(Element::Accuracy, debug());
    set_text(Element::Total, counted_score_text(0, decimals));
    set_text(Element::InnerTens, decimals ? "" : "0-X");
    set_text(Element::TimeTitle, "TIME");
    set_time_text(elapsed_text(0));

    for (Element timer :
         {Element::SelectProgramButton, Element::SetLoadTimeButton, Element::TimerStartButton,
          Element::TimerStopButton, Element::TimerDescription}) {
        show(timer, setup_.timer_row);
    }
    set_text(Element::SelectProgramButton, "SELECT \n PROGRAM");
    set_text(Element::SetLoadTimeButton, "SET \n LOAD \n TIME");
    set_text(Element::TimerStartButton, "START");
    set_text(Element::TimerStopButton, "STOP");
}

bool general_match::debug() const {
    return context_.mainwindow.settings.debug;
}

// Reads the application status anew on each call, so the answer follows a status change made while
// the window is open.
bool general_match::is_practise() const {
    return context_.mainwindow.status.load() == AppStatus::PRACTISE;
}

// --- ShootingWindowLink: the session's side ---

void general_match::record_frame(const std::array<std::uint16_t, 4>& captures, int temp, int port) {
    // The session object outlives the closing of the window, so this check is what stops late
    // frames from still being recorded in it.
    if (closed_) return;
    session_->record_frame(captures, temp, port);
}

void general_match::append_target_number(int number) {
    if (closed_) return;
    session_->append_target_number(number);
}

void general_match::add_shot(double x, double y) {
    if (closed_) {
        console::line("Shooting window closed, shot not recorded");
        return;
    }
    // Goes before the shot, so that the journal has the current phase on record by the time the
    // session takes the shot.
    journal_phase();
    // Asked before the shot is added, since adding it may change the session's state.
    // `keep_sighter` must wait until afterwards, because it takes the session's latest shot.
    const bool sighter = session_->shot_is_kept_sighter();
    session_->add_shot(x, y);
    if (sighter) keep_sighter();
}

void general_match::note_shot_covariance(const CovarianceRow& covariance) {
    if (closed_) return;
    session_->note_shot_covariance(covariance);
}

void general_match::add_miss() {
    if (closed_) {
        console::line("Shooting window closed, miss not recorded");
        return;
    }
    journal_phase();
    session_->add_miss();
}

// --- the status line ---

void general_match::set_status(const std::string& text, const Colour& colour) {
    if (!closed_) view_.set_status(text, colour);
}

void general_match::set_status_text(const std::string& text) {
    if (!closed_) view_.set_status_text(text);
}

void general_match::set_status_colour(const Colour& colour) {
    if (!closed_) view_.set_status_colour(colour);
}

// --- shots and misses ---

void general_match::on_Shot() {
    if (closed_) return;
    Session& s = *session_;
    // A shot that arrives while the coach looks back brings the live face back.
    if (replay_) replay_to(std::nullopt);
    if (sighters_view_) toggle_sighters_view();
    // The marks are drawn into the session's picture first; `update_target` only crops and scales
    // what is already there.
    s.draw_shots();
    update_target();
    last_score = s.latest_shot_is_inner && !decimals ? "X" : s.last_shot_text();
    set_text(Element::LatestScore, last_score);
    show_direction();
    // A shot that does not count gets no scoreboard cell, but it still gets a timestamp, updated
    // labels and a paper feed.
    if (s.shot_counts()) {
        update_score_board();
    }
    append_timestamp();
    show_counts();
    refresh_statistics();
    // A failed paper feed or log line still reaches the shot path, but only after the shot
    // has been logged, its inner flag cleared and the match checks run: otherwise the next
    // shot would show this one's "X", and the shot that ends a match or a third would not.
    std::exception_ptr failure = capture([this] { feed_after_shot(); });
    if (match_part_) {
        std::exception_ptr log_failure = capture([this] { match_part_->log_shot(); });
        // The first failure wins: when both the feed and the log line fail, the feed's exception
        // is the one rethrown at the end.
        if (!failure) failure = log_failure;
    }
    s.latest_shot_is_inner = false;
    if (match_part_) {
        match_part_->after_shot();
    }
    if (failure) std::rethrow_exception(failure);
}

void general_match::on_Miss() {
    if (closed_) return;
    Session& s = *session_;
    if (replay_) replay_to(std::nullopt);
    last_score = s.last_shot_text();
    set_text(Element::LatestScore, last_score);
    set_text(Element::ShotDirection, "miss");
    // A miss during practice sighters adds no cell to the scoreboard, though its timestamp is
    // still recorded.
    if (!sighters_practise) {
        update_score_board();
    }
    append_timestamp();
    show_counts();
    refresh_statistics();
    // Held back as in `on_Shot`, so that the inner flag is cleared and the match part's check runs
    // before the failure leaves this method.
    const std::exception_ptr failure = capture([this] { feed_after_shot(); });
    s.latest_shot_is_inner = false;
    if (match_part_) {
        match_part_->after_miss();
    }
    if (failure) std::rethrow_exception(failure);
}

void general_match::show_counts() {
    const Session& s = *session_;
    if (debug()) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "dev:%.2f", last_shot_accuracy);
        set_text(Element::Accuracy, buffer);
    } else {
        set_text(Element::ShotCounter, std::to_string(s.shot_counter));
    }
    set_total_label(counted_score_text(s.total_score, decimals));
    // With decimal scoring the inner tens label is left as `create_buttons` set it, which is
    // empty.
    if (!decimals) {
        set_inner_tens_label(format_int("%d-X", s.inner_tens));
    }
}

// Whole seconds since `start_time`: started at 1000.0 and read at 1012.7, it gives 12.
// `update_time` moves `start_time` forward during a pause, so paused time does not count.
double general_match::shot_time() const {
    return std::floor(context_.clock.now() - start_time);
}

void general_match::append_timestamp() {
    timestamps_.push_back(shot_time());
}

void general_match::feed_after_shot() {
    // A failed write reaches the shot path, where the poll tick treats it as a link error.
    if (!debug() && !session_->skip_feed) {
        session_->move_paper_auto();
    }
}

void general_match::late_shot() {
    if (closed_) return;
    set_text(Element::LateShotSign, "Late shot !");
    show(Element::LateShotSign);
}

void general_match::remove_late_shot() {
    hide(Element::LateShotSign);
}

// --- the scoreboard ---

std::string general_match::score_cell_text(double score) const {
    // Rounding first removes the floating-point residue of a sum of tenths, so that
    // 103.49999999999999 is formatted as 103.5.
    return counted_score_text(decimals ? round_one_decimal(score) : score, decimals);
}

// The lists mirror the cells in the view, so cells must be added through here and removed through
// `clear_score_board`, or the two drift apart.
void general_match::add_cell(std::vector<ScoreCell>& list, const ScoreCell& cell) {
    list.push_back(cell);
    view_.add_cell(cell);
}

// Adds the cells of the newest counted shot only. Column 0 holds the string number, columns 1 to
// 10 the scores and column 11 the sum. The 20th shot lands in row 1, column 10; the 21st in row 2,
// column 1, and also brings the label "3:".
void general_match::update_score_board() {
    const Session& s = *session_;
    const int i = static_cast<int>(s.all_shots.size());
    if (i == 0) return;
    const int row = (i - 1) / 10;
    const std::string text = s.latest_shot_is_inner ? "X" : score_cell_text(s.last_shot);
    // The last line score belongs to this shot only while both lists have the same length. Reading
    // the last entry is valid because an empty shot list has already returned.
    const bool line = s.line_scores.size() == s.all_shots.size() && s.line_scores.back();
    add_cell(score_labels_, {CellKind::Score, row, i - 10 * row, text, line});
    if (i % 10 == 1) {
        add_cell(series_labels_, {CellKind::StringNumber, row, 0, format_int("%d:", i / 10 + 1)});
    }
    // The sum is shown only once the session has stored it: after shot 20 the second entry of
    // `series` must exist, otherwise the cell is left out.
    if (i % 10 == 0 && static_cast<int>(s.series.size()) >= i / 10) {
        add_cell(string_scores_,
                 {CellKind::StringSum, row, 11, score_cell_text(s.series[i / 10 - 1])});
    }
}

void general_match::clear_score_board() {
    if (replay_) replay_to(std::nullopt);  // the cell it marks goes
    view_.clear_cells();
    score_labels_.clear();
    series_labels_.clear();
    string_scores_.clear();
    refresh_statistics();
}

// Rebuilds the scoreboard and the face from the session's lists, for changes that adding one cell
// cannot express, such as removed shots.
void general_match::redraw_score_board() {
    if (closed_) return;
    clear_score_board();
    Session& s = *session_;
    const int n = static_cast<int>(s.all_shots.size());
    const int a = n % 10;

    // Must precede the assignment below, because it empties the list of visible shots and starts
    // from an unmarked picture.
    clearTarget();
    // Puts the shots of the last string back on the face, taken from the front of `shots`. With 23
    // shots that is 3; with 20 it is the full 10, not 0. The limit to the list's size also covers
    // an empty session.
    const std::size_t newest = std::min<std::size_t>(a == 0 ? 10 : a, s.shots.size());
    s.visible_shots.assign(s.shots.begin(), s.shots.begin() + static_cast<long>(newest));
    s.draw_shots();
    update_target();

    for (int p = 0; p < n; ++p) {
        // `inner_ten_list` holds shot numbers counted from 1, whereas `p` counts from 0.
        const bool inner = std::find(s.inner_ten_list.begin(), s.inner_ten_list.end(), p + 1) !=
                           s.inner_ten_list.end();
        const std::string text = inner ? "X" : score_cell_text(s.all_shots[p]);
        // The index is checked first, since the list of line scores may be shorter than the list
        // of shots.
        const bool line = static_cast<std::size_t>(p) < s.line_scores.size() &&
                          s.line_scores[static_cast<std::size_t>(p)].has_value();
        add_cell(score_labels_, {CellKind::Score, p / 10, p % 10 + 1, text, line});
        if ((p + 1) % 10 == 1) {
            add_cell(series_labels_,
                     {CellKind::StringNumber, p / 10, 0, format_int("%d:", (p + 1) / 10 + 1)});
        }
        if ((p + 1) % 10 == 0) {
            double sum = 0;
            // Added up from the single scores instead of read from `series`, so the sum agrees
            // with the cells just drawn. For the 20th shot `p` is 19 and the loop covers indices
            // 10 to 19.
            for (int k = p - 9; k <= p; ++k) sum += s.all_shots[k];
            add_cell(string_scores_, {CellKind::StringSum, p / 10, 11, score_cell_text(sum)});
        }
    }
    refresh_statistics();
}

// Total and inner tens become blank here, not zero as at opening; the counter alone restarts at
// "0". The scoreboard cells are not touched.
void general_match::clear_score_labels() {
    set_text(Element::LatestScore, "");
    set_text(Element::ShotDirection, "");
    set_text(Element::Total, "");
    set_text(Element::InnerTens, "");
    set_text(Element::ShotCounter, "0");
    last_score.clear();
}

void general_match::set_shot_counter_label(int shot_counter) {
    if (!debug()) set_text(Element::ShotCounter, std::to_string(shot_counter));
}

void general_match::set_total_label(const std::string& text) {
    set_text(Element::Total, text);
}

void general_match::set_latest_score_label(const std::string& text) {
    // `last_score` must change together with the label, since it is the window's own record of the
    // text shown.
    last_score = text;
    set_text(Element::LatestScore, text);
}

void general_match::set_inner_tens_label(const std::string& text) {
    set_text(Element::InnerTens, text);
}

// --- the face ---

void general_match::clearTarget() {
    if (closed_) return;
    Session& s = *session_;
    s.visible_shots.clear();
    s.target_numbers_visible.clear();
    // Assigning a cv::Mat shares its pixels. Without the clone, marks drawn on the target would
    // also end up on the empty face and could not be cleared again.
    s.target_image = s.empty_target.clone();
    update_target();
}

// Shows the coach's picture if there is one, otherwise the session's. The crop is the followed
// square when there is one, else the manual zoom.
void general_match::update_target() {
    if (closed_) return;
    const cv::Mat& picture = coach_picture_.empty() ? session_->target_image : coach_picture_;
    const int side = setup_.height - 20;
    if (const std::optional<FaceSquare> square = followed_square()) {
        const double scale = session_->scale;
        const int size = std::max(1, static_cast<int>(std::lround(2 * square->half_side * scale)));
        // Converts millimetres to picture pixels; y is subtracted because picture rows run
        // downwards. At 2 pixels per millimetre, a centre of (5, 10) and a half side of 30 give a
        // side of 120 and a corner 50 left of and 80 above `centre_px`.
        const cv::Point corner(
            static_cast<int>(std::lround(face::centre_px + square->centre[0] * scale)) - size / 2,
            static_cast<int>(std::lround(face::centre_px - square->centre[1] * scale)) - size / 2);
        view_.show_face(display_.show(picture, cv::Rect(corner, cv::Size(size, size)), side));
    } else {
        view_.show_face(display_.show(picture, zoom_square(picture, zoom), side));
    }
}

std::optional<FaceSquare> general_match::followed_square() const {
    if (!follow_zoom_ || sighters_view_ || sighters_practise) return std::nullopt;
    const ShotSnapshot snapshot = session_->shot_snapshot();
    const std::size_t upto = replay_ ? static_cast<std::size_t>(*replay_) : snapshot.shots.size();
    // Needed before the subtraction below: the type is unsigned, so 0 - 1 would wrap round to a
    // huge index.
    if (upto == 0) return std::nullopt;
    // The string containing the last shown shot: 20 shots start it at index 10, 21 shots at index
    // 20. A full string therefore stays in view until the next shot arrives.
    const std::size_t string_start = (upto - 1) / 10 * 10;
    return follow_square(positions_of(snapshot.shots, string_start, upto), session_->caliber);
}

void general_match::toggle_follow_zoom() {
    follow_zoom_ = !follow_zoom_;
    set_status_text(follow_zoom_ ? "Follow zoom on" : "Follow zoom off");
    update_target();
}

// Does not redraw the face; the zoom methods do that themselves once they have changed `zoom`.
void general_match::leave_follow_zoom() {
    if (!follow_zoom_) return;
    follow_zoom_ = false;
    set_status_text("Follow zoom off");
}

void general_match::zoom_in() {
    // The manual zoom was kept while following, so the step starts from the last manual value and
    // not from the size of the followed square.
    leave_follow_zoom();
    zoom += kZoomStep;
    update_target();
}

void general_match::zoom_out() {
    leave_follow_zoom();
    zoom = std::max(kMinZoom, zoom - kZoomStep);
    update_target();
}

void general_match::practise_sighter() {
    if (!sighters_practise) {
        // Switched before the face is cleared, because `clearTarget` redraws at once and
        // `followed_square` depends on this flag.
        sighters_practise = true;
        set_text(Element::SightersButton, "SIGHTERS\nOFF");
        clearTarget();
        show(Element::SighterMark);
    } else {
        sighters_practise = false;
        set_text(Element::SightersButton, "SIGHTERS\nON");
        hide(Element::SighterMark);
        clearTarget();
    }
}

void general_match::update_time() {
    if (closed_) return;
    if (paused_elapsed_) {
        // Pushing the start forward keeps the elapsed time at its paused value for this display
        // and for `shot_time` alike, so continuing needs no separate correction there.
        start_time = context_.clock.now() - *paused_elapsed_;  // the clock stands still
    }
    const double elapsed = std::floor(context_.clock.now() - start_time);
    const AppStatus status = context_.mainwindow.status.load();
    // A standalone match is timed by the station: the shooter reads the time left. Practice
    // and the range master's matches (whose match time is a placeholder) show the time used.
    if (status == AppStatus::MATCH || status == AppStatus::MATCH_CHANGEOVER_SIGHTERS) {
        // Held at 0 once the time is used up. With 3000 seconds to shoot, 2940 elapsed leave 60
        // and no alert; 2941 leave 59 and switch it on.
        const double left =
            std::max(0.0, static_cast<double>(context_.mainwindow.settings.match_time) - elapsed);
        set_text(Element::TimeTitle, "TIME LEFT");
        set_time_text(elapsed_text(left));
        view_.set_alert(Element::Time, left < 60);
        return;
    }
    set_text(Element::TimeTitle, "TIME");
    set_time_text(elapsed_text(elapsed));
    // Clears an alert left over from a match whose status has since changed.
    view_.set_alert(Element::Time, false);
}

void general_match::set_time_text(const std::string& text) {
    set_text(Element::Time, text);
}

// --- signs ---

void general_match::shots_full_warning() {
    set_text(Element::ShotsDoneSign,
             format_int("%d SHOTS DONE !", context_.mainwindow.settings.match_shots));
    show(Element::ShotsDoneSign);
}

void general_match::shots_removed_warning() {
    set_text(Element::ShotsRemovedSign, "SHOTS MANUALLY REMOVED");
    show(Element::ShotsRemovedSign);
}

void general_match::debug_mode_warning() {
    set_text(Element::DebugModeSign, "DEBUG MODE");
    show(Element::DebugModeSign);
}

void general_match::show_calibrating_label() {
    set_text(Element::CalibratingSign, "CALIBRATING\n this takes several minutes");
    show(Element::CalibratingSign);
}

// Messages form a stack: the newest is shown, and the earlier ones wait beneath it until it is
// removed.
void general_match::shooter_message(const std::string& text) {
    shooter_messages_.push_back(text);
    set_text(Element::ShooterMessage, text);
    show(Element::ShooterMessage);
}

// Takes away the newest message, whichever it is, and brings the one before it back. With none
// waiting it just hides the sign.
void general_match::remove_shooter_message() {
    if (!shooter_messages_.empty()) {
        shooter_messages_.pop_back();
    }
    if (shooter_messages_.empty()) {
        hide(Element::ShooterMessage);
    } else {
        set_text(Element::ShooterMessage, shooter_messages_.back());
    }
}

void general_match::on_connection_lost() {
    if (closed_) return;
    show(Element::ConnectionLost);
    view_.set_status("Connection lost", "red");
}

void general_match::on_connection_restored() {
    if (closed_) return;
    hide(Element::ConnectionLost);
    view_.set_status("Connected", "green");
}

// This check and the one in `set_text` drop updates after closing, so callers such as
// `remove_late_shot` need none of their own.
void general_match::show(Element element, bool visible) {
    if (!closed_) view_.set_visible(element, visible);
}

void general_match::set_text(Element element, const std::string& text) {
    if (!closed_) view_.set_text(element, text);
}

// --- closing ---

general_match::BusyScope::~BusyScope() {
    // With nested actions only the outermost brings the count to 0. The pending flag is cleared
    // before the call because no member may be touched after it.
    if (--window_.busy_ == 0 && window_.destroy_pending_) {
        window_.destroy_pending_ = false;
        window_.view_.destroy();  // the last use of this window
    }
}

// During a user action the window disappears from the screen at once, while its destruction waits
// for the `BusyScope` that ends last.
void general_match::destroy_view() {
    if (busy_ > 0) {
        view_.hide_window();
        destroy_pending_ = true;
    } else {
        view_.destroy();
    }
}

// The shared end of `on_closing` and `close`. A second call returns at once, so the exit lines are
// not logged twice and the main window is not shown again.
void general_match::leave(bool bullet_test_mode_off) {
    if (closed_) return;
    if (match_part_) {
        try {
            match_part_->log_exit();
        } catch (const std::exception& e) {
            // The window closes all the same: a log that cannot be written must not trap it.
            console::line(std::string("Match log exit lines not written: ") + e.what());
        }
    }
    MainWindow& mw = context_.mainwindow;
    if (bullet_test_mode_off) {
        mw.settings.bullet_test_mode = false;
    }
    // Set before the view goes, so that events arriving during its destruction find the window
    // closed. The exit log comes earlier, while the window still accepts updates.
    closed_ = true;
    destroy_view();
    mw.status = AppStatus::MAIN;
    if (mw.practise_window == this) {
        mw.practise_window = nullptr;
    }
    context_.shell.show_main_window();
}

void general_match::on_closing() {
    // Keeps the view alive while the question is open. `leave` then merely hides the window, and
    // it is destroyed when this scope ends on return.
    BusyScope busy(*this);
    if (closed_) return;
    const std::optional<SessionEnd> end = ask_before_quit();
    if (!end) return;  // cancelled: the window stays open
    end_journal(*end);
    leave(true);
}

void general_match::close() {
    if (closed_) return;
    end_journal(SessionEnd::cleared);  // the range master's reset clears without asking
    leave(false);
}

// Closes this window and opens a new practice window in its place, without the main window in
// between. Callers must go on with the returned parent, as this window ignores later events. If it
// is already closed, the currently registered window is returned.
SessionParent& general_match::reset() {
    MainWindow& mw = context_.mainwindow;
    if (!closed_) {
        closed_ = true;
        destroy_view();
        mw.status = AppStatus::MAIN;
        // Cleared before reopening, so that a null pointer afterwards shows that no new window has
        // registered.
        if (mw.practise_window == this) {
            mw.practise_window = nullptr;
        }
        try {
            context_.shell.reopen_practise();
        } catch (...) {
            back_to_main_window();
            throw;
        }
    }
    // The cast yields null both when no window is registered and when the registered one is not a
    // SessionParent. Together with the check against this window, that leaves only a real
    // successor to return.
    auto* next = dynamic_cast<SessionParent*>(mw.practise_window);
    if (!next || next == this) {
        back_to_main_window();
        throw std::runtime_error("The practice window did not reopen");
    }
    return *next;
}

void general_match::back_to_main_window() {
    // This window is gone: without a new one the shooter must not face an empty screen.
    MainWindow& mw = context_.mainwindow;
    // If some window is registered after all, it stays in front and the status is left alone.
    if (mw.practise_window == nullptr) {
        mw.status = AppStatus::MAIN;
        context_.shell.show_main_window();
    }
}

void general_match::reopen_serial() {
    context_.shell.reopen_serial();
}

}  // namespace halvik
