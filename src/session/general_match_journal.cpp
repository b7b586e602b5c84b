// The shooting window's side of the session journal: the start line, the phase lines, the end
// lines of each way of finishing, the questions before shots are lost, and the resume of a
// journalled session.

#include <cmath>

#include "core/clock.h"
#include "core/console.h"
#include "core/main_window.h"
#include "core/prompter.h"
#include "session/general_match.h"
#include "session/score_rules.h"
#include "session/session_journal.h"

namespace halvik {
namespace {

// Transient states are not phases of the session: a resume goes back to the phase around them.
bool journalled_phase(AppStatus status) {
    return status != AppStatus::LOAD_TIMER && status != AppStatus::RECONNECTING &&
           status != AppStatus::MAIN && status != AppStatus::DIAGNOSE;
}

// The standalone match phases whose clock runs on the station alone.
bool standalone_clock(AppStatus status) {
    return status == AppStatus::MATCH_SIGHTERS || status == AppStatus::MATCH;
}

// "23 shots", "1 shot".
std::string shots_text(int n) {
    return std::to_string(n) + (n == 1 ? " shot" : " shots");
}

}  // namespace

int general_match::counted_shots() const {
    return static_cast<int>(session_->all_shots.size());
}

// Does nothing when there is no journal service. Otherwise it copies the settings as they stand
// now, so a later change to the shooter or the match settings is not in the start line.
void general_match::begin_journal() {
    SessionJournal* journal = context_.services.journal;
    if (journal == nullptr) return;
    MainWindow& mw = context_.mainwindow;
    const Settings_data& settings = mw.settings;
    mw.write_failures.new_session();
    JournalStart start;
    start.id = new_session_key();
    start.started = context_.clock.now();
    start.discipline = discipline;
    start.decimals = decimals;
    start.shooter = settings.shooter_name;
    start.club = settings.club_name;
    start.series = settings.series;
    start.date = date_;
    start.phase = mw.status.load();
    start.bullet_test_mode = settings.bullet_test_mode;
    start.match_discipline = settings.match_discipline;
    start.match_shots = settings.match_shots;
    start.match_time = settings.match_time;
    start.sighter_time = settings.sighter_time;
    if (is_remote_match(start.phase)) start.master_address = settings.master_ip_address;
    journal->begin(start);
    // The phase in the start line counts as already written, so journal_phase() stays silent until
    // the status or the sighter switch differs from it.
    journalled_status_ = start.phase;
    journalled_sighters_ = sighters_practise;
}

// Compares the present status and sighter switch with the last written pair and writes a line only
// when one of them differs. Callers can therefore call it after any action, whether or not the
// phase moved.
void general_match::journal_phase() {
    SessionJournal* journal = context_.services.journal;
    if (closed_ || journal == nullptr || !journal->active()) return;
    const AppStatus status = context_.mainwindow.status.load();
    if (!journalled_phase(status)) return;
    if (journalled_status_ == status && journalled_sighters_ == sighters_practise) return;
    journal->record(JournalPhase{status, shot_time(), sighters_practise});
    journalled_status_ = status;
    journalled_sighters_ = sighters_practise;
}

void general_match::end_journal(SessionEnd how) {
    if (SessionJournal* journal = context_.services.journal) journal->end(how);
}

// With no shots there is no question, but the journal is still ended as cleared. On true the
// journal is already closed, so the caller must go on to clear the session; on false nothing has
// changed.
bool general_match::confirm_reset() {
    const int n = counted_shots();
    if (n > 0 && !context_.prompter.ok_cancel("Reset", "Reset and clear " + shots_text(n) + "?")) {
        return false;
    }
    end_journal(SessionEnd::cleared);
    return true;
}

// Only asks: it does not end the journal, and the caller acts on the answer. An empty optional
// means stay in the window.
std::optional<SessionEnd> general_match::ask_before_quit() {
    const int n = counted_shots();
    if (n == 0) return SessionEnd::cleared;  // nothing to keep
    const auto choice = context_.prompter.choose(
        "Quit", "Quit:", {"keep " + shots_text(n) + " for next time", "clear them", "cancel"});
    // Choice 2 is the "cancel" button; a dialog that gives no choice counts the same.
    if (!choice || *choice == 2) return std::nullopt;
    return *choice == 0 ? SessionEnd::kept : SessionEnd::cleared;
}

void general_match::resume(const RecordedSession& recorded) {
    MainWindow& mw = context_.mainwindow;
    mw.write_failures.new_session();
    if (SessionJournal* journal = context_.services.journal) journal->adopt(recorded);

    Session& s = *session_;
    // Starts from the phase in the start line at zero seconds, so a record without phase lines
    // resumes in its opening phase.
    JournalPhase phase{recorded.start.phase, 0, false};
    double clock_at_end = 0;  // the phase clock at the last journalled event
    for (const auto& event : recorded.events) {
        if (const auto* shot = std::get_if<JournalShot>(&event)) {
            s.replay(*shot);
            s.latest_shot_is_inner = false;  // as the window leaves it after showing a shot
            // Must follow replay(): keep_sighter() takes its position from the session's last
            // shot.
            if (shot->kept_sighter) keep_sighter();
            timestamps_.push_back(shot->time);
            clock_at_end = shot->time;
            // Sighters do not advance the string. Counted shots run 1 to 10 and the eleventh
            // starts again at 1, so from 0, 23 counted shots leave 3.
            if (shot->kind != JournalShotKind::sighter && ++string_count == 11) string_count = 1;
            if (shot->kind != JournalShotKind::sighter && s.last_shot != shot->score) {
                console::printf("Resumed shot %d scores %s, journalled %.1f", shot->number,
                                s.last_shot_text().c_str(), shot->score);
            }
        } else if (const auto* removal = std::get_if<JournalRemoval>(&event)) {
            s.replay_removal(removal->number);
            // Uses the phase reached at this point of the record, since the window's status is not
            // set until the loop is over.
            sighting_shot_removed(phase.phase);
        } else if (std::holds_alternative<JournalClear>(event)) {
            s.replay_clear();
            string_count = 0;
        } else if (const auto* p = std::get_if<JournalPhase>(&event)) {
            phase = *p;
            clock_at_end = p->elapsed;
        }
    }

    mw.status = phase.phase;
    sighters_practise = phase.sighters_practise;
    if (is_practise()) {
        set_text(Element::SightersButton, sighters_practise ? "SIGHTERS\nOFF" : "SIGHTERS\nON");
    }
    if (match_part_) match_part_->restore_phase(phase.phase);
    show(Element::SighterMark, s.sighters || sighters_practise);
    redraw_score_board();
    show_counts();
    last_score = s.all_shots.empty() ? "" : score_cell_text(s.all_shots.back());
    set_text(Element::LatestScore, last_score);
    // The restored phase came from the journal, so it is marked as written and journal_phase()
    // does not repeat it.
    journalled_status_ = phase.phase;
    journalled_sighters_ = sighters_practise;

    // Back-dates the start so that the time the program was closed is not counted: with 754 s at
    // the last event and a clock now at 10000, the start becomes 9246.
    start_time = context_.clock.now() - clock_at_end;
    if (standalone_clock(phase.phase)) {
        paused_elapsed_ = clock_at_end;  // until the shooter is ready again
        set_status("Clock paused: press SPACE to continue", "yellow");
    } else {
        set_status("Session resumed", "green");
    }
    update_time();
    if (counted_shots() > 0) s.save_backup();
    console::printf("Resumed a session of %d shots", counted_shots());
}

// Moves the start forward by the length of the pause. Paused at 754 s and continued at 10090, the
// start becomes 9336 and the clock goes on from 754. Without a pause it does nothing.
void general_match::continue_clock() {
    if (!paused_elapsed_) return;
    start_time = context_.clock.now() - *paused_elapsed_;
    paused_elapsed_.reset();
    set_status("Ready", "green");
}

}  // namespace halvik
