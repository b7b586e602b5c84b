// The coach's view of the shooting window: the group statistics panel, replay through the
// counted shots, the kept sighters and the direction of the latest shot. None of it changes a
// score, a count or anything the station writes.

#include <algorithm>

#include "core/main_window.h"
#include "session/general_match.h"
#include "session/statistics_text.h"

namespace halvik {
namespace {

int counted_entries(const Session& s) {
    return static_cast<int>(s.all_shots.size());
}

}  // namespace

// Match sighting records its shots as the session's until the match starts and wipes them;
// practice and changeover sighters never count. Both kinds are kept here for the coach.
void general_match::keep_sighter() {
    kept_sighters_.insert(kept_sighters_.begin(), session_->last_shot_XY);
}

void general_match::sighting_shot_removed(AppStatus phase) {
    if (phase != AppStatus::MATCH_SIGHTERS && phase != AppStatus::IP_MATCH_SIGHTERS) return;
    // Until the match starts, its sighters are the session's own shots.
    const ShotSnapshot snapshot = session_->shot_snapshot();
    kept_sighters_ = positions_of(snapshot.shots, 0, snapshot.shots.size());
    std::reverse(kept_sighters_.begin(), kept_sighters_.end());  // newest first
    show_coach_face();
}

void general_match::toggle_statistics() {
    statistics_shown_ = !statistics_shown_;
    refresh_statistics();
    show(Element::StatisticsPanel, statistics_shown_);
}

void general_match::refresh_statistics() {
    if (closed_ || !statistics_shown_) return;
    const ShotSnapshot snapshot = session_->shot_snapshot();
    const std::size_t upto = replay_ ? static_cast<std::size_t>(*replay_) : snapshot.shots.size();
    std::string text =
        statistics_panel_text(snapshot.shots, upto, kept_sighters_, session_->caliber);
    if (replay_) text = "REPLAY to shot " + std::to_string(*replay_) + "\n" + text;
    set_text(Element::StatisticsPanel, text);
}

void general_match::toggle_sighters_view() {
    if (!sighters_view_) replay_to(std::nullopt);
    sighters_view_ = !sighters_view_;
    show(Element::SighterMark, sighters_view_ || session_->sighters || sighters_practise);
    show_coach_face();
}

void general_match::replay_back() {
    const int n = counted_entries(*session_);
    if (n == 0) return;
    replay_to(std::max(1, replay_.value_or(n) - 1));  // from live: all but the newest
}

void general_match::replay_forward() {
    if (!replay_) return;
    if (*replay_ >= counted_entries(*session_)) {
        replay_to(std::nullopt);
    } else {
        replay_to(*replay_ + 1);
    }
}

void general_match::replay_first() {
    if (counted_entries(*session_) > 0) replay_to(1);
}

void general_match::replay_live() {
    replay_to(std::nullopt);
}

void general_match::replay_to(std::optional<int> k) {
    if (closed_) return;
    if (highlighted_) {
        view_.highlight_cell(highlighted_->first, highlighted_->second, false);
        highlighted_.reset();
    }
    replay_ = k;
    if (k) {
        if (sighters_view_) {
            sighters_view_ = false;
            show(Element::SighterMark, session_->sighters || sighters_practise);
        }
        highlighted_ = std::pair{(*k - 1) / 10, (*k - 1) % 10 + 1};
        view_.highlight_cell(highlighted_->first, highlighted_->second, true);
        set_text(Element::ReplaySign, "REPLAY " + std::to_string(*k) + " / " +
                                          std::to_string(counted_entries(*session_)));
    }
    show(Element::ReplaySign, k.has_value());
    show_coach_face();
    refresh_statistics();
}

void general_match::show_coach_face() {
    Session& s = *session_;
    coach_picture_.release();
    if (replay_) {
        const ShotSnapshot snapshot = s.shot_snapshot();
        ShotList shown = positions_of(snapshot.shots, 0, static_cast<std::size_t>(*replay_));
        std::reverse(shown.begin(), shown.end());  // newest first: shot k is the red one
        coach_picture_ = s.empty_target.clone();
        draw_shots(shown, coach_picture_, s.scale, s.caliber, {}, false);
    } else if (sighters_view_) {
        coach_picture_ = s.empty_target.clone();
        draw_shots(kept_sighters_, coach_picture_, s.scale, s.caliber, {}, false);
    }
    update_target();
}

void general_match::show_direction() {
    const Session& s = *session_;
    set_text(Element::ShotDirection, direction_text(s.last_shot_XY[0], s.last_shot_XY[1]));
    show(Element::ShotDirection);
}

}  // namespace halvik
