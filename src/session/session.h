#pragma once
// The record of one period of shooting at the shooting window: positions, scores, strings of
// ten, total, inner tens, raw captures and temperatures, and the working picture of the face.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <opencv2/core.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/serial_port.h"
#include "core/shot_snapshot.h"
#include "core/views.h"
#include "faces/draw_functions.h"
#include "faces/target_face.h"
#include "session/session_journal.h"
#include "session/session_parent.h"
#include "session/session_services.h"

namespace halvik {

class MainWindow;
struct DisciplineEntry;

// The discipline has no row in the catalogue, or its face class does not exist.
class UnknownDiscipline : public std::invalid_argument {
  public:
    using std::invalid_argument::invalid_argument;
};

// A shot number outside 1 to the number of counted scores.
class NoSuchShot : public std::out_of_range {
  public:
    using std::out_of_range::out_of_range;
};

// The listener thread reads the match shots through ShotSnapshotSource (a pure interface of
// the range link; the session only implements it).
class Session : public ShotSnapshotSource {
  public:
    // Face, calibre and threshold come from the discipline's catalogue row; `face` replaces the
    // catalogue's face (a test face, or a face chosen by the caller).
    explicit Session(SessionParent& parent, SessionServices services = {},
                     std::unique_ptr<TargetFace> face = nullptr);
    ~Session() override;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // --- fed by the acceptance pipeline (through the shooting window) ---
    void record_frame(const std::array<std::uint16_t, 4>& captures, int temp, int port);
    void append_target_number(int number);
    void add_shot(double x, double y);
    // The covariance that the next add_shot stores with its position.
    void note_shot_covariance(const CovarianceRow& covariance);
    // One entry per line shot, oldest first: "Shot 3: 9, could be 10".
    std::vector<std::string> line_shot_entries() const;
    // The entries one to a line, or "Line shots: none".
    std::string line_shot_list() const;
    // Scores `last_shot_XY` (with the biathlon correction) and returns the counted score.
    double latest_shot();
    void add_miss();

    // True when a shot now would be a record shot; a miss counts outside sighter practice.
    bool shot_counts() const;
    bool miss_counts() const;
    // True when a shot now would be kept as a sighter for the coach's view (never counted): one
    // that does not count, or one of a match's sighting, which counts until the match starts
    // and wipes it.
    bool shot_is_kept_sighter() const;

    // Removes counted shot n (1-based place in `all_shots`). Throws NoSuchShot.
    void remove_shot_data(int n);
    void clear_session();
    // Centres the group and reprints it into a new window; returns the new window's session,
    // or nullptr when there is no counted shot to centre (nothing changes then).
    // This session is gone once a new one is returned.
    Session* center_shots();
    Session& reprint_practise();
    void draw_shots();

    // --- target commands ---
    void set_target_treshold(int treshold);
    void move_paper_auto();
    void move_paper_manual();
    void toggle_light();
    void random_shot();
    void reset_clock();

    // --- speech, files and hand-offs ---
    void say_last_score();
    // The counted score as text: "10" (integer scoring), "10.4" (decimal), "0.0" after a miss.
    std::string last_shot_text() const;
    void save_backup();
    void autosave_all();
    void save_all();
    void send_shot_data_to_master();
    void self_cal(const std::string& mode);
    void report();
    void bullet_test_report();
    void print_shots();

    // --- the journal ---
    // Puts a journalled shot back as it was recorded: counted or not as then, without uploads,
    // speech, paper feed or journal lines.
    void replay(const JournalShot& shot);
    void replay_removal(int n);
    void replay_clear();

    // The counted shots and misses in firing order, copied under the lists' lock.
    ShotSnapshot shot_snapshot() const override;

    SessionParent& parent;
    ShotList shots;  // counted positions (mm), newest first
    // The covariance of each of `shots`, row for row (NaN where it is not known).
    std::vector<CovarianceRow> shot_covariances;
    ShotList visible_shots;  // drawn since the last clear, newest first
    std::vector<double> current_string;
    std::vector<double> all_shots;           // counted scores, oldest first; a miss is 0
    std::vector<double> all_shots_decimals;  // the face's decimal scores, oldest first
    // With `all_shots`: the other possible score of a line shot, none for other shots and misses.
    std::vector<std::optional<std::string>> line_scores;
    std::vector<double> series;  // sums of completed strings of ten
    std::string discipline;
    bool decimals = false;
    double total_score = 0;
    std::vector<std::array<int, 4>> raw;  // captures of every frame past the duplicate check
    std::vector<int> temp_adc;
    int current_temp = 179;  // the reading that stands for 23 C
    std::string date;
    std::array<double, 2> last_shot_XY{0.0, 0.0};
    bool latest_shot_is_inner = false;
    int inner_tens = 0;
    int shot_counter = 0;
    std::vector<int> inner_ten_list;  // 1-based shot numbers, ascending
    std::vector<int> target_numbers;
    std::vector<int> target_numbers_visible;
    int latest_shot_port = 0;
    bool skip_feed = false;
    bool sighters = false;
    double latest_score_decimal = 0.0;
    std::unique_ptr<TargetFace> target;
    cv::Mat target_image;
    cv::Mat empty_target;
    double scale = 0;
    double caliber = 4.5;
    int current_treshold = 0;
    double last_shot = 0.0;

  private:
    MainWindow& main();
    const MainWindow& main() const;
    // Writes to the port at `index`; without an open port the command is skipped.
    void send_to_port(std::size_t index, const Bytes& bytes);
    void count_score(double s);
    std::optional<std::string> ask_pdf_name();
    void show_counts_after_removal();
    void journal_shot(JournalShotKind kind, double x, double y,
                      const CovarianceRow& covariance = kUnknownCovariance);
    void journal(const JournalEvent& event);
    void show_latest_after_removal();
    // A report without a file, or that no viewer showed, is told in the window's status line.
    void tell_report_outcome(ReportOutcome outcome, const std::string& filename);

    SessionServices services_;
    mutable std::mutex lists_mutex_;  // guards the writes of what a snapshot copies
    // Scores and positions of the counted shots and misses, kept paired: once a miss is
    // recorded, `shots` and `all_shots` no longer line up by place.
    std::vector<ShotSnapshotEntry> record_;
    bool last_shot_is_miss_ = false;
    bool replaying_ = false;
    std::optional<bool> replay_counts_;  // how a replayed shot counted when it was recorded
    std::size_t raw_journalled_ = 0;     // frames whose captures went into a journal line
    std::optional<CovarianceRow> next_covariance_;
};

}  // namespace halvik
