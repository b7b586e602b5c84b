/*
 * Keeps the shooting record of one window: add_shot and add_miss score an event, update the lists,
 * write a journal line and then upload, save and speak. Replaying the journal runs the same two
 * methods with replaying_ set, which holds back those outward effects. Positions are stored newest
 * first and scores oldest first, so shot n is at n - 1 among the scores but, while no miss is
 * recorded, at size - n among the positions. The record_ list pairs both and is what another
 * thread copies through shot_snapshot, so changes to it are made under lists_mutex_.
 */
#include "session/session.h"

#include <algorithm>
#include <cmath>

#include "core/console.h"
#include "core/main_window.h"
#include "core/views.h"
#include "protocol/firmware.h"
#include "session/discipline_catalogue.h"
#include "session/line_shots.h"
#include "session/score_rules.h"

namespace halvik {
namespace {

// The five biathlon targets lie side by side, 220 mm apart; x picks one and moves onto it.
constexpr double kBiathlonSeparation = 220.0;

// The number runs from 1 at the lowest x to 5 at the highest; corrected_x is measured from that
// target's own centre.
struct BiathlonTarget {
    int number;
    double corrected_x;
};

// The centres lie at -440, -220, 0, 220 and 440. For x = -250 the first test (-330) fails and the
// second (-110) holds, giving target 2 and -250 + 220 = -30. A value on a boundary goes to the
// higher number: 110 gives target 4 at -110.
BiathlonTarget biathlon_target(double x) {
    const double s = kBiathlonSeparation;
    if (x < -1.5 * s) return {1, x + 2 * s};
    if (x < -0.5 * s) return {2, x + s};
    if (x < 0.5 * s) return {3, x};
    if (x < 1.5 * s) return {4, x - s};
    return {5, x - 2 * s};
}

// False as well when the version belongs to no family, so callers need no separate check.
bool is_family(std::uint16_t fw_version, int number) {
    const auto family = firmware_family(fw_version);
    return family && family->number == number;
}

// Throws instead of returning null, so the constructor can use the face without testing it.
std::unique_ptr<TargetFace> face_of(const DisciplineEntry& entry) {
    auto face = make_face(entry.face_class);
    if (!face) {
        throw UnknownDiscipline("no face class " + std::string(entry.face_class));
    }
    return face;
}

}  // namespace

// The main window's discipline, decimals and status must be set beforehand, because they are
// copied here and not followed later.
Session::Session(SessionParent& owner, SessionServices services, std::unique_ptr<TargetFace> face)
    : parent(owner), services_(services) {
    MainWindow& mw = main();
    discipline = mw.discipline;
    decimals = mw.decimals;
    date = parent.date();
    // Every status other than PRACTISE starts the session in sighters.
    sighters = mw.status.load() != AppStatus::PRACTISE;
    const DisciplineEntry* entry = find_discipline(discipline);
    // A face passed in lets a discipline without a catalogue row open; the calibre then keeps its
    // default of 4.5 and no threshold is sent.
    if (!entry && !face) {
        throw UnknownDiscipline("unknown discipline " + discipline);
    }
    target = face ? std::move(face) : face_of(*entry);
    if (entry) {
        caliber = entry->caliber;
        if (auto treshold =
                detection_threshold(entry->threshold, mw.settings, mw.target.fw_version)) {
            try {
                set_target_treshold(*treshold);
            } catch (const SerialError& e) {
                // The session opens all the same; the threshold is kept and sent again to a
                // target that comes back.
                console::line(std::string("Detection threshold not sent: ") + e.what());
            }
        }
    }
    // Copying a cv::Mat shares its pixels, so both pictures are cloned; otherwise drawing shots on
    // target_image would also mark the face's own picture and empty_target.
    target_image = target->target.clone();
    empty_target = target->target.clone();
    scale = target->scale;
    // Registered after the fields are filled, so a reader on another thread does not meet a
    // half-built session.
    if (services_.shot_snapshots != nullptr) {
        services_.shot_snapshots->set_source(this);  // the all-shots reply reads this session
    }
}

Session::~Session() {
    // Waits for a snapshot in progress, so the listener never reads a session that is gone.
    if (services_.shot_snapshots != nullptr) {
        services_.shot_snapshots->clear_source(this);
    }
}

MainWindow& Session::main() {
    return parent.mainwindow();
}
const MainWindow& Session::main() const {
    return parent.mainwindow();
}

bool Session::shot_counts() const {
    // In a replay the recorded answer wins, since the status and sighter switch now may differ
    // from those when the shot was fired.
    if (replay_counts_) return *replay_counts_;
    const AppStatus status = main().status.load();
    return !parent.link().sighters_practise && status != AppStatus::MATCH_CHANGEOVER_SIGHTERS &&
           status != AppStatus::IP_MATCH_CHANGEOVER_SIGHTERS;
}

// Unlike shot_counts this ignores the changeover statuses: a miss during changeover sighters
// counts, while a shot does not.
bool Session::miss_counts() const {
    if (replay_counts_) return *replay_counts_;
    return !parent.link().sighters_practise;
}

bool Session::shot_is_kept_sighter() const {
    const AppStatus status = main().status.load();
    return !shot_counts() || status == AppStatus::MATCH_SIGHTERS ||
           status == AppStatus::IP_MATCH_SIGHTERS;
}

// Must come before the add_shot or add_miss of the same event, because journal_shot takes the last
// frame in raw as that shot's captures.
void Session::record_frame(const std::array<std::uint16_t, 4>& captures, int temp, int port) {
    std::lock_guard lock(lists_mutex_);
    raw.push_back({captures[0], captures[1], captures[2], captures[3]});
    temp_adc.push_back(temp);
    current_temp = temp;
    latest_shot_port = port;
}

void Session::append_target_number(int number) {
    target_numbers.push_back(number);
}

std::vector<std::string> Session::line_shot_entries() const {
    std::vector<std::string> entries;
    // Stops at the shorter list, so both lookups by the same index stay in range.
    for (std::size_t i = 0; i < line_scores.size() && i < all_shots.size(); ++i) {
        if (!line_scores[i]) continue;
        const int number = static_cast<int>(i) + 1;
        // Inner tens are numbered only in integer scoring, where an inner ten is shown as X rather
        // than 10.
        const bool inner = !decimals && std::find(inner_ten_list.begin(), inner_ten_list.end(),
                                                  number) != inner_ten_list.end();
        const std::string own = inner ? "X" : counted_score_text(all_shots[i], decimals);
        entries.push_back("Shot " + std::to_string(number) + ": " + own + ", could be " +
                          *line_scores[i]);
    }
    return entries;
}

std::string Session::line_shot_list() const {
    std::string text;
    for (const std::string& entry : line_shot_entries()) {
        text += (text.empty() ? "" : "\n") + entry;
    }
    return text.empty() ? "Line shots: none" : text;
}

// Held for one shot only: a second call before add_shot replaces the first.
void Session::note_shot_covariance(const CovarianceRow& covariance) {
    next_covariance_ = covariance;
}

// A sighter is scored, shown and journalled but enters no counted list. A counted shot also raises
// the counter and joins positions, scores, strings and total.
void Session::add_shot(double x, double y) {
    const bool counts = shot_counts();
    const CovarianceRow covariance = next_covariance_.value_or(kUnknownCovariance);
    // Cleared at once, so a following shot without a covariance of its own is stored as unknown
    // instead of inheriting this one.
    next_covariance_.reset();
    {
        std::lock_guard lock(lists_mutex_);
        // Counted before scoring, because latest_shot enters shot_counter in inner_ten_list as
        // this shot's number.
        if (counts) {
            ++shot_counter;
        }
        last_shot_XY = {x, y};
        if (counts) {
            // The position and its covariance both go in at the front, which keeps the two lists
            // matched row for row.
            shots = halvik::add_shot(shots, last_shot_XY);
            shot_covariances.insert(shot_covariances.begin(), covariance);
        }
        visible_shots = halvik::add_shot(visible_shots, last_shot_XY);
    }
    // Called with the lock released: latest_shot may lock the same mutex, which is not recursive.
    // It may also rewrite last_shot_XY, so the code below uses that instead of x and y.
    last_shot = latest_shot();
    last_shot_is_miss_ = false;
    const auto line =
        other_possible_score(*target, last_shot_XY[0], last_shot_XY[1], covariance, decimals);
    // A shot always carries a target number; the pipeline appends it before calling us.
    target_numbers_visible.push_back(target_numbers.empty() ? 1 : target_numbers.back());
    if (counts) {
        {
            std::lock_guard lock(lists_mutex_);
            all_shots_decimals.push_back(latest_score_decimal);
            line_scores.push_back(line);
            record_.push_back({latest_score_decimal, last_shot_XY});
            count_score(last_shot);
        }
    }
    // The journal gets x and y as passed in, before any biathlon correction, because a replay
    // feeds them to add_shot again and would otherwise shift them twice.
    journal_shot(counts ? JournalShotKind::counted : JournalShotKind::sighter, x, y, covariance);
    if (replaying_) return;
    if (counts) {
        if (main().settings.allow_ip) {
            send_shot_data_to_master();
        }
        save_backup();
    }
    if (main().settings.voice) {
        say_last_score();
    }
}

// Besides returning the score it has side effects: it can move the stored position and count an
// inner ten. Calling it twice for one shot would count that inner ten twice.
double Session::latest_shot() {
    const MainWindow& mw = main();
    const bool counts = shot_counts();
    if (is_family(mw.target.fw_version, 2) && mw.discipline == "biathlon") {
        console::line("Making biathlon target corrections");
        const BiathlonTarget hit = biathlon_target(last_shot_XY[0]);
        std::lock_guard lock(lists_mutex_);
        last_shot_XY[0] = hit.corrected_x;
        // The front rows are the shot just added, so they are moved along with last_shot_XY. A
        // sighter has no row in shots, whose front would then be an earlier counted shot.
        if (!visible_shots.empty()) visible_shots.front()[0] = hit.corrected_x;
        if (counts && !shots.empty()) shots.front()[0] = hit.corrected_x;
        if (target_numbers.empty()) {
            target_numbers.push_back(hit.number);
        } else {
            // Overwrites the number appended for this shot, so the list does not grow by a second
            // entry.
            target_numbers.back() = hit.number;
        }
    }
    const FaceScore result = target->return_score(last_shot_XY[0], last_shot_XY[1]);
    latest_score_decimal = result.score;
    // Decimal scoring returns before the inner-ten branch, so inner tens are tallied only in
    // integer scoring.
    if (decimals) {
        return round_one_decimal(result.score);
    }
    if (result.inner) {
        latest_shot_is_inner = true;
        if (counts) {
            ++inner_tens;
            inner_ten_list.push_back(shot_counter);
        }
    }
    // Cut, not rounded: 9.9 counts as 9.
    return std::trunc(result.score);
}

// A counted miss adds a zero to the score lists but no row to shots, so from then on the two
// differ in length. An uncounted miss only changes the latest score and is not journalled.
void Session::add_miss() {
    const bool counts = miss_counts();
    last_shot = 0.0;
    last_shot_is_miss_ = true;
    latest_score_decimal = 0.0;
    if (counts) {
        {
            std::lock_guard lock(lists_mutex_);
            ++shot_counter;
            all_shots_decimals.push_back(0.0);
            // The empty position is what later tells a miss from a shot that scored zero.
            record_.push_back({0.0, std::nullopt});
            line_scores.push_back(std::nullopt);
            count_score(0.0);
        }
        journal_shot(JournalShotKind::miss, 0.0, 0.0);
    }
    if (replaying_) return;
    if (counts) {
        if (main().settings.allow_ip) {
            send_shot_data_to_master();
        }
    }
    if (main().settings.voice) {
        say_last_score();
    }
}

// Caller holds the list lock.
void Session::count_score(double s) {
    all_shots.push_back(s);
    total_score = add_to_total(total_score, s, decimals);
    append_to_strings(s, current_string, series);
}

// With five shots and no miss, removing shot 2 erases index 1 from the score lists and row 5 - 2 =
// 3 from the positions, which are newest first. An inner_ten_list of 2, 4 becomes 3.
void Session::remove_shot_data(int n) {
    const int count = static_cast<int>(all_shots.size());
    if (n < 1 || n > count) {
        throw NoSuchShot("no shot " + std::to_string(n) + " among " + std::to_string(count));
    }
    const auto place = static_cast<std::size_t>(n - 1);
    // Decided before the erasing, while count still describes the old list.
    const bool removed_latest = n == count;
    {
        std::lock_guard lock(lists_mutex_);
        // The score is subtracted before its entry is erased below.
        total_score = add_to_total(total_score, -all_shots[place], decimals);
        auto inner = std::find(inner_ten_list.begin(), inner_ten_list.end(), n);
        if (inner != inner_ten_list.end()) {
            --inner_tens;
            inner_ten_list.erase(inner);
        }
        // Later shots each move down one place, so their inner-ten numbers must follow.
        for (int& number : inner_ten_list) {
            if (number > n) --number;
        }
        --shot_counter;
        all_shots.erase(all_shots.begin() + n - 1);
        all_shots_decimals.erase(all_shots_decimals.begin() + n - 1);
        if (place < line_scores.size()) line_scores.erase(line_scores.begin() + n - 1);
        record_.erase(record_.begin() + n - 1);
        // The n-th oldest row; once a miss is recorded rows and scores no longer pair up, and
        // a row that does not exist is left alone.
        const long row = static_cast<long>(shots.size()) - n;
        if (row >= 0) {
            shots.erase(shots.begin() + row);
            if (static_cast<std::size_t>(row) < shot_covariances.size()) {
                shot_covariances.erase(shot_covariances.begin() + row);
            }
        }
        if (place < raw.size()) {
            raw.erase(raw.begin() + n - 1);
        }
        // Strings shift as well: after removing shot 4 of 12, the old shot 11 becomes the tenth
        // and completes the first string, so the sums cannot simply be reduced.
        rebuild_strings(all_shots, current_string, series);
    }
    journal(JournalRemoval{n});
    show_counts_after_removal();
    if (removed_latest) show_latest_after_removal();
    parent.redraw_score_board();
    parent.shots_removed_warning();
}

void Session::show_counts_after_removal() {
    // In debug mode the counter label is left alone.
    if (!main().settings.debug) {
        parent.set_shot_counter_label(shot_counter);
    }
    parent.set_total_label(counted_score_text(total_score, decimals));
    if (!decimals) {
        parent.set_inner_tens_label(std::to_string(inner_tens) + "-X");
    }
}

void Session::show_latest_after_removal() {
    // The shot before the removed one becomes the latest: its score is what the big number,
    // the spoken score and the next removal's "latest" go by.
    latest_shot_is_inner = false;
    // Nothing is left to show, so the label is blanked instead of reading the back of an empty
    // list.
    if (record_.empty()) {
        last_shot = 0.0;
        last_shot_is_miss_ = false;
        parent.set_latest_score_label("");
        return;
    }
    // Taken from record_ because shots has no entry for a miss and could offer an older hit as the
    // latest.
    const ShotSnapshotEntry& latest = record_.back();
    last_shot_is_miss_ = !latest.position;
    // Uses the counted score, as record_ holds the face's decimal one: 10.4 there may be 10 here.
    last_shot = all_shots.back();
    if (latest.position) last_shot_XY = *latest.position;
    const int number = static_cast<int>(all_shots.size());
    const bool inner = !decimals && std::find(inner_ten_list.begin(), inner_ten_list.end(),
                                              number) != inner_ten_list.end();
    parent.set_latest_score_label(inner ? "X" : last_shot_text());
}

void Session::clear_session() {
    std::lock_guard lock(lists_mutex_);
    total_score = 0;
    shots.clear();
    shot_covariances.clear();
    visible_shots.clear();
    current_string.clear();
    all_shots.clear();
    all_shots_decimals.clear();
    line_scores.clear();
    series.clear();
    raw.clear();
    temp_adc.clear();
    inner_ten_list.clear();
    record_.clear();
    latest_shot_is_inner = false;
    inner_tens = 0;
    shot_counter = 0;
    target_image = target->target.clone();
    empty_target = target->target.clone();
    // Restarts with the emptied raw; a stale count would make the next frames look already
    // journalled and leave them out of their lines.
    raw_journalled_ = 0;
    journal(JournalClear{});
}

// The mean of the counted positions becomes the origin. Shots at (2, 1) and (4, 3) have mean (3,
// 2), so the correction is (-3, -2) and they move to (-1, -1) and (1, 1). The early return also
// keeps the division from meeting a zero count.
Session* Session::center_shots() {
    if (shots.empty()) {
        console::line("No shots to center");
        return nullptr;
    }
    double mean_x = 0;
    double mean_y = 0;
    for (const auto& row : shots) {
        mean_x += row[0];
        mean_y += row[1];
    }
    mean_x /= static_cast<double>(shots.size());
    mean_y /= static_cast<double>(shots.size());
    parent.link().correction = {-mean_x, -mean_y};
    {
        std::lock_guard lock(lists_mutex_);
        for (auto& row : shots) {
            row[0] -= mean_x;
            row[1] -= mean_y;
        }
        // The snapshot's positions move by the same amount, to stay in step with shots; misses
        // have none to move.
        for (auto& entry : record_) {
            if (entry.position) {
                (*entry.position)[0] -= mean_x;
                (*entry.position)[1] -= mean_y;
            }
        }
    }
    return &reprint_practise();
}

// Feeds the counted positions to the new session as fresh shots, so scores, total and strings are
// worked out anew. The caller must go on with the returned session.
Session& Session::reprint_practise() {
    // Everything needed is copied first: the reset destroys this window and this session.
    const ShotList kept = shots;
    const std::vector<CovarianceRow> kept_covariances = shot_covariances;
    const std::array<double, 2> kept_correction = parent.link().correction;
    SessionParent& fresh = parent.reset();
    ShootingWindowLink& window = fresh.link();
    Session& session = fresh.session();
    const bool bullet_test_mode = fresh.mainwindow().settings.bullet_test_mode;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const auto& position = kept[i];
        window.last_temp = 21;
        session.latest_shot_port = 0;
        session.target_numbers.push_back(1);
        if (!window.sighters_practise) {
            // The 11th shot opens a new string as its number 1 and clears the face first, except
            // in bullet test mode, where the whole group stays visible.
            ++window.string_count;
            if (window.string_count == 11) {
                if (!bullet_test_mode) {
                    window.clearTarget();
                }
                window.string_count = 1;
            }
        }
        // Noted directly before add_shot, which uses it up.
        if (i < kept_covariances.size()) session.note_shot_covariance(kept_covariances[i]);
        session.add_shot(position[0], position[1]);
        // Raised only around on_Shot, so later shots at this session are not affected.
        session.skip_feed = true;
        window.on_Shot();
        session.skip_feed = false;
    }
    // Carries the correction, such as the one center_shots has just set, over to the new window.
    window.correction = kept_correction;
    return session;
}

void Session::draw_shots() {
    // Target numbers are drawn only for firmware family 2, the family for which latest_shot works
    // out biathlon targets.
    const bool numbers = is_family(main().target.fw_version, 2);
    halvik::draw_shots(visible_shots, target_image, scale, caliber, target_numbers_visible,
                       numbers);
}

// Silent during a replay, which would otherwise write the events being read back into the journal
// a second time.
void Session::journal(const JournalEvent& event) {
    if (!replaying_ && services_.journal != nullptr) services_.journal->record(event);
}

// Call it after scoring and counting, since it takes number, score and inner mark from the
// session's current fields.
void Session::journal_shot(JournalShotKind kind, double x, double y,
                           const CovarianceRow& covariance) {
    if (replaying_ || services_.journal == nullptr) return;
    JournalShot shot;
    // NaN in the first element marks an unknown covariance; it is left out of the line, and a
    // replay then stores it as unknown again.
    if (!std::isnan(covariance[0])) shot.covariance = covariance;
    shot.kind = kind;
    shot.number = shot_counter;
    shot.x = x;
    shot.y = y;
    shot.score = last_shot;
    shot.decimal_score = latest_score_decimal;
    shot.inner = kind == JournalShotKind::counted && latest_shot_is_inner;
    shot.kept_sighter = kind != JournalShotKind::miss && shot_is_kept_sighter();
    // Shots 1 to 10 give string 1 and shot 11 gives (11 - 1) / 10 + 1 = 2. A sighter does not
    // raise shot_counter, so it gets 0 instead of the string of an earlier shot.
    shot.string = kind == JournalShotKind::sighter ? 0 : (shot_counter - 1) / 10 + 1;
    shot.time = parent.shot_time();
    // Without a new frame since the last line, the shot is journalled without captures rather than
    // with those of an earlier shot.
    if (raw.size() > raw_journalled_) {
        shot.raw = raw.back();  // the frame of this shot; rejected frames before it are not kept
        raw_journalled_ = raw.size();
    }
    shot.temp = current_temp;
    shot.target = target_numbers.empty() ? 1 : target_numbers.back();
    services_.journal->record(shot);
}

void Session::replay(const JournalShot& shot) {
    replaying_ = true;
    // A miss and a counted shot both replay as counted; only a sighter does not.
    replay_counts_ = shot.kind != JournalShotKind::sighter;
    if (shot.raw) {
        const auto& r = *shot.raw;
        // The frame goes in before the shot, in the order of live shooting. The captures were
        // 16-bit when recorded, so narrowing them back loses nothing.
        record_frame({static_cast<std::uint16_t>(r[0]), static_cast<std::uint16_t>(r[1]),
                      static_cast<std::uint16_t>(r[2]), static_cast<std::uint16_t>(r[3])},
                     shot.temp, 0);
    }
    if (shot.kind == JournalShotKind::miss) {
        add_miss();
    } else {
        target_numbers.push_back(shot.target);
        if (shot.covariance) note_shot_covariance(*shot.covariance);
        add_shot(shot.x, shot.y);
    }
    // Done here because journal_shot returns early in a replay; otherwise restored frames would
    // pass for new ones at the next live shot.
    raw_journalled_ = raw.size();
    // Hands the decision back to the live status for the shots that follow.
    replay_counts_.reset();
    replaying_ = false;
}

void Session::replay_removal(int n) {
    replaying_ = true;
    try {
        remove_shot_data(n);
    } catch (const NoSuchShot& e) {
        // A removal that does not fit the restored list is reported and skipped, so it does not
        // end the replay.
        console::line(std::string("Journalled removal skipped: ") + e.what());
    }
    replaying_ = false;
}

void Session::replay_clear() {
    replaying_ = true;
    clear_session();
    // Beyond the clearing itself, a replayed clear also takes the session out of sighters.
    sighters = false;
    replaying_ = false;
}

ShotSnapshot Session::shot_snapshot() const {
    std::lock_guard lock(lists_mutex_);
    // Returns a copy made under the lock, so the reader can use it while shooting goes on.
    return {record_};
}

}  // namespace halvik
