/*
 * Builds the text of the daily match log and appends it to the file. The format functions only
 * turn values into text; MatchLog takes those values from the session or the main window and hands
 * the finished text to append, which opens, writes and closes the file on each call. A failed
 * write leaves append as a MatchLogError: init_log_file turns it into false, while the two update
 * functions let it reach their caller.
 */
#include "match/match_log.h"

#include <array>
#include <cstdio>
#include <ctime>
#include <fstream>

#include "core/console.h"
#include "core/main_window.h"
#include "session/session.h"

namespace halvik {
namespace {

std::chrono::year_month_day local_today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // std::tm counts years from 1900 and months from 0, chrono counts months from 1: March arrives
    // as 2 and is stored as 3.
    return std::chrono::year_month_day{std::chrono::year{local.tm_year + 1900},
                                       std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                                       std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
}

// Taken when the program loads, that is when the station starts.
const std::chrono::year_month_day kStartDay = local_today();

template <typename... Args>
std::string format(const char* pattern, Args... args) {
    // A result longer than 511 characters is cut without an error. format_header joins the
    // shooter's name and the discipline outside this function, so their length is not limited
    // here.
    std::array<char, 512> buffer{};
    std::snprintf(buffer.data(), buffer.size(), pattern, args...);
    return buffer.data();
}

}  // namespace

std::chrono::year_month_day station_start_day() {
    return kStartDay;
}

std::string log_file_name(std::chrono::year_month_day day) {
    return format("logfile_%04d-%02u-%02u.txt", static_cast<int>(day.year()),
                  static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
}

std::string log_datetime(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    const auto micros = duration_cast<microseconds>(when.time_since_epoch()).count();
    std::time_t seconds = static_cast<std::time_t>(micros / 1'000'000);
    long fraction = static_cast<long>(micros % 1'000'000);
    // Division and remainder round toward zero, so a time before 1970 gives a negative fraction.
    // One second is borrowed to make it positive: -1 microsecond becomes second -1 and fraction
    // 999999.
    if (fraction < 0) {
        fraction += 1'000'000;
        --seconds;
    }
    std::tm local{};
    localtime_r(&seconds, &local);
    std::string text =
        format("%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
               local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    // Padded to six digits, so 5000 microseconds read ".005000" and not ".5000".
    if (fraction != 0) {
        text += format(".%06ld", fraction);
    }
    return text;
}

std::string log_status_text(AppStatus status) {
    switch (status) {
        case AppStatus::PRACTISE:
            return "practise";
        case AppStatus::MATCH_SIGHTERS:
        case AppStatus::IP_MATCH_SIGHTERS:
        case AppStatus::MATCH_CHANGEOVER_SIGHTERS:
        case AppStatus::IP_MATCH_CHANGEOVER_SIGHTERS:
            return "sighter";
        case AppStatus::MATCH:
        case AppStatus::IP_MATCH:
            return "match shot";
        // Phases without a log word of their own, such as a pause or a halt, are logged under the
        // state's name.
        default:
            return std::string(to_string(status));
    }
}

std::string format_header(const LogHeader& header) {
    return "\n---------------------------------\n" + header.shooter_name + "\n" +
           format("%d.%s %d", header.day, header.month.c_str(), header.year) + "\n" +
           header.discipline + "\n" + format("Band move:%d", header.band_move) + "\n" +
           "datetime;shot no;score;inner ten;X-coord;Y-coord;detection accuracy;temperature;"
           "status\n";
}

// The fields must keep the order of the column line in format_header. A shot may read "2026-03-14
// 09:05:03;3;10.4;True;1.25;-0.50;0.10;21.5;sighter".
std::string format_shot_line(const LogShot& shot) {
    return format("%s;%i;%.1f;%s;", shot.datetime.c_str(), shot.shot_no, shot.score,
                  shot.inner ? "True" : "False") +
           format("%.2f;%.2f;%.2f;%.1f;", shot.x, shot.y, shot.accuracy, shot.temperature) +
           shot.status + "\n";
}

std::string format_exit_lines(int connection_errors, int good_shots, int total_shots) {
    return format("Connection errors:%d\nGood shots:%d\nTotal shots:%d\n", connection_errors,
                  good_shots, total_shots);
}

MatchLog::MatchLog(std::filesystem::path data_dir, std::chrono::year_month_day day)
    : path_(std::move(data_dir) / log_file_name(day)) {}

// A full disk may take part of a write: the file is cut back to where it was, so the log
// holds each line whole or not at all.
void MatchLog::append(const std::string& text) {
    std::error_code error;
    const bool existed = std::filesystem::exists(path_, error);
    const auto size_before = existed ? std::filesystem::file_size(path_, error) : 0;
    // The old size counts only if it could be read; file_size returns a meaningless huge value on
    // an error, and cutting to that would be wrong.
    const bool sized = existed && !error;
    std::ofstream out(path_, std::ios::binary | std::ios::app);
    if (!out) {
        throw MatchLogError("cannot open " + path_.string());
    }
    out << text;
    // The text may still sit in the stream's buffer; closing flushes it, so a full disk may show
    // only after this call. The check must therefore follow the close.
    out.close();
    if (!out) {
        std::error_code ignored;
        // A file this call created is removed altogether, so a failed first header leaves no
        // partial file behind. Errors of the clean-up go to `ignored`, so the caller still gets
        // the write failure.
        if (!existed) {
            std::filesystem::remove(path_, ignored);
        } else if (sized) {
            std::filesystem::resize_file(path_, size_before, ignored);
        }
        throw MatchLogError("cannot write " + path_.string());
    }
}

bool MatchLog::init_log_file(const LogHeader& header) {
    try {
        append(format_header(header));
        return true;
    } catch (const MatchLogError&) {
        console::line("Unable to create a log file!");
        return false;
    }
}

void MatchLog::update_log_file(const Session& session, double accuracy, double temperature,
                               AppStatus status, std::chrono::system_clock::time_point when) {
    append(format_shot_line({log_datetime(when), session.shot_counter, session.last_shot,
                             session.latest_shot_is_inner, session.last_shot_XY[0],
                             session.last_shot_XY[1], accuracy, temperature,
                             log_status_text(status)}));
}

void MatchLog::update_log_file_on_exit(const MainWindow& mainwindow) {
    append(format_exit_lines(mainwindow.target.connection_error_counter,
                             mainwindow.target.good_shots_counter,
                             mainwindow.target.received_shots_counter));
}

}  // namespace halvik
