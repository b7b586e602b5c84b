// What a session hands on: speech, the backup file and archives, the range-server upload, the
// self-calibration and the reports.

#include <QStandardPaths>
#include <filesystem>

#include "core/console.h"
#include "core/main_window.h"
#include "core/prompter.h"
#include "core/safe_file_name.h"
#include "session/discipline_catalogue.h"
#include "session/score_rules.h"
#include "session/session.h"
#include "session/session_files.h"
#include "session/speech.h"

namespace halvik {
namespace {

// Qt returns an empty string when it cannot determine the folder.
std::string documents_folder() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
}

}  // namespace

// A miss reads "0.0" whether or not the session counts decimals, and last_shot is not consulted
// for it.
std::string Session::last_shot_text() const {
    if (last_shot_is_miss_) {
        return "0.0";
    }
    return counted_score_text(last_shot, decimals);
}

void Session::say_last_score() {
    // A speaker supplied with the session's services takes precedence; without one the station's
    // shared speaker is used.
    Speaker& speaker = services_.speaker ? *services_.speaker : station_speaker();
    speaker.speak(
        score_speech_text(last_shot_text(), shot_clock(last_shot_XY[0], last_shot_XY[1])));
}

void Session::save_backup() {
    // The try covers finding the path, building the text and writing it, so a full disk does not
    // interrupt the caller. The console gets the exact reason, and write_failures gets a fixed
    // message.
    try {
        write_text_atomically(backup_path(main().settings),
                              backup_text(*this, main().settings.shooter_name));
    } catch (const std::exception& error) {
        console::printf("error in saving: %s", error.what());
        main().write_failures.report(WriteKind::backup, "Cannot write the backup file");
    }
}

void Session::autosave_all() {
    // Unlike the backup file, this goes to the process's working directory, under the same name
    // each time. It also takes its discipline number from autosave_discipline_code, where save_all
    // uses saved_discipline_code.
    write_session_archive(std::filesystem::current_path() / kAutosaveFileName,
                          session_archive(*this, autosave_discipline_code(discipline),
                                          main().settings.shooter_name, parent.timestamps()));
}

void Session::save_all() {
    if (!services_.prompter) {
        console::line("No file dialog available, shot data not saved");
        return;
    }
    auto name = services_.prompter->save_file("Save shot data", {}, "", "", "");
    // Both no value and an empty name count as a cancelled dialog; nothing is written and the
    // journal is not told.
    if (!name || name->empty()) {
        return;
    }
    // The comparison is case-sensitive: "final" becomes "final.npz", and "final.NPZ" becomes
    // "final.NPZ.npz".
    if (!name->ends_with(".npz")) {
        *name += ".npz";
    }
    // This must come before the journal call below: if writing throws, the session is not passed
    // to the history as saved.
    write_session_archive(*name,
                          session_archive(*this, saved_discipline_code(discipline),
                                          main().settings.shooter_name, parent.timestamps()));
    // A saved session goes into the shooter's history as it stands.
    if (services_.journal != nullptr) services_.journal->saved();
}

void Session::send_shot_data_to_master() {
    if (!services_.uploader) {
        console::line("No range link, shot not uploaded");
        return;
    }
    const Settings_data& settings = main().settings;
    // The braced values are matched by position, so their order must follow the fields of the
    // upload type. The score travels as text, in its shortest decimal form.
    services_.uploader->send_shot_data_to_server(
        {settings.master_ip_address, settings.port_out, settings.lane,
         shortest_decimal_text(latest_score_decimal), shot_counter, last_shot_XY});
}

void Session::self_cal(const std::string& mode) {
    // shots holds positions, so misses do not help to reach the three. Both this check and the
    // next run before the label is shown or a file written, so a refused calibration changes
    // nothing.
    if (shots.size() < 3) {
        if (services_.prompter) {
            services_.prompter->warning("Warning !", "Need at least 3 shots for calibration");
        } else {
            console::line("Need at least 3 shots for calibration");
        }
        return;
    }
    if (!services_.calibration) {
        console::line("No calibration available");
        return;
    }
    parent.show_calibrating_label();
    // The shots are put on disk first, because the calibration below ends this session.
    autosave_all();
    // The calibration ends by reopening the shooting window: this session is gone after it.
    MainWindow& mw = main();
    services_.calibration->self_calibrate(mode);
    // From here on only the local mw may be used, no member and no main(). The window pointer is
    // read again through it, and may be null.
    if (mw.practise_window) {
        mw.practise_window->set_status_text("Calibration succesfull");
    }
}

// Gives no value when there is no prompter or the dialog was cancelled. A returned name therefore
// also proves that services_.prompter is set, which bullet_test_report relies on when it asks for
// the comment.
std::optional<std::string> Session::ask_pdf_name() {
    if (!services_.prompter) {
        console::line("No file dialog available, no report written");
        return std::nullopt;
    }
    // The shooter name may come from the range master: keep it from naming another folder.
    const std::string proposed =
        safe_file_name(main().settings.shooter_name + "_" + discipline + "_" + date);
    auto name = services_.prompter->save_file("Save PDF", {{"pdf file", "*.pdf"}}, proposed, ".pdf",
                                              documents_folder());
    if (!name || name->empty()) {
        return std::nullopt;
    }
    return name;
}

void Session::tell_report_outcome(ReportOutcome outcome, const std::string& filename) {
    // Only the last part of the path is shown: "/home/a/x.pdf" is reported as "x.pdf". Outcomes
    // other than the two below leave the status line alone.
    const std::string name = std::filesystem::path(filename).filename().string();
    if (outcome == ReportOutcome::NOT_WRITTEN) {
        parent.link().set_status("Report not saved: " + name, "red");
    } else if (outcome == ReportOutcome::NOT_OPENED) {
        parent.link().set_status("Report saved, but it could not be opened: " + name, "red");
    }
}

void Session::report() {
    const auto filename = ask_pdf_name();
    // A cancelled dialog ends the report without a message; the missing prompter was already
    // reported by ask_pdf_name.
    if (!filename) return;
    if (!services_.reports) {
        console::line("No report writer available");
        return;
    }
    tell_report_outcome(services_.reports->make_report(
                            {discipline, shots, all_shots, main().settings.shooter_name, date,
                             decimals, inner_ten_list, *filename, line_shot_entries()}),
                        *filename);
}

void Session::bullet_test_report() {
    const auto filename = ask_pdf_name();
    if (!filename) return;
    const auto comment = services_.prompter->ask_text("Comment", "Comment", "");
    // Only a cancelled dialog stops here; an empty comment is accepted and goes into the report.
    if (!comment) return;
    // Copied before center_shots, since services_ is a member and may be gone with this session
    // afterwards. filename and comment are locals and stay valid for the same reason.
    ReportWriter* reports = services_.reports;
    Session* centred = center_shots();  // this session is gone when a new one comes back
    Session& session = centred ? *centred : *this;
    if (!reports) {
        console::line("No report writer available");
        return;
    }
    // Everything is read through session, never through this, and the outcome is reported by
    // whichever session is still alive. The fixed true stands where report() passes decimals.
    session.tell_report_outcome(reports->make_bullet_test_report(
                                    {session.discipline, session.shots, session.all_shots, *comment,
                                     session.date, true, session.inner_ten_list, *filename}),
                                *filename);
}

void Session::print_shots() {
    const auto filename = ask_pdf_name();
    if (!filename) return;
    if (!services_.reports) {
        console::line("No report writer available");
        return;
    }
    const Settings_data& settings = main().settings;
    const std::string title =
        "Shots Report - " + settings.shooter_name + ", " + discipline + ", " + date;
    // The table pairs each position with its own score, so a miss (a score without a position)
    // must not shift the scores of the later shots.
    std::vector<double> positioned_scores;
    std::vector<std::string> positioned_lines;
    const auto entries = shot_snapshot().shots;
    // Index i counts every entry, misses included, and line_scores follows the same count. For 9,
    // miss, 10 the scores become {9, 10} and the lines come from indexes 0 and 2. A line_scores
    // list that is too short, or an unset element, gives an empty text, so both vectors stay
    // equally long.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].position) continue;
        positioned_scores.push_back(entries[i].score);
        positioned_lines.push_back(i < line_scores.size() ? line_scores[i].value_or("") : "");
    }
    tell_report_outcome(services_.reports->print_shots_report(
                            {title, positioned_scores, shots, *filename, settings.printer_X,
                             settings.printer_Y, caliber, shot_covariances, positioned_lines}),
                        *filename);
}

}  // namespace halvik
