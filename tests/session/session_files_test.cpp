/*
 * Checks what a session leaves on disk: the plain-text backup rewritten as shots are added, the
 * byte layout of single arrays, and the archive that holds a whole session. Most tests fire shots
 * into a Session from FakeStation, whose face takes x as the score and y > 0 as an inner ten, and
 * then compare the file or the archive members. The round-trip tests write an archive and read it
 * again, so writer and reader must agree on shapes, order and the marks for absent values. Files
 * go into the temporary directory of the station or the test.
 */
#include "session/session_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "session/npz_reader.h"
#include "session/npz_writer.h"
#include "session/session_fakes.h"
#include "support/console_capture.h"

namespace halvik::testing {
namespace {

// Binary mode and the stream-buffer iterator keep line feeds and spaces as they are. A file that
// cannot be opened reads as an empty string.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::string backup_on_disk(FakeStation& station) {
    return read_file(backup_path(station.main.settings));
}

TEST(BackupFile, integer_scoring_writes_inner_tens_as_x_and_the_total_with_inner_count) {
    FakeStation station("airrifle", false);
    station.main.settings.shooter_name = "Åsa Skytt";
    Session& s = station.open_window().session();
    s.add_shot(10.3, 1.0);  // an inner ten
    // The miss is recorded but does not reach the file yet; it appears as the 0 line when the next
    // shot rewrites the whole text.
    s.add_miss();
    EXPECT_EQ(backup_on_disk(station), "17-Dec-2026\nairrifle\nÅsa Skytt\n10-1X\n\nX\n")
        << "a miss does not rewrite the file";
    s.add_shot(9.4, -1.0);
    // The total is 10 + 0 + 9 = 19: integer scoring drops the decimals of 10.3 and 9.4 before
    // adding. The inner ten is written as X but still counts 10.
    EXPECT_EQ(backup_on_disk(station), "17-Dec-2026\nairrifle\nÅsa Skytt\n19-1X\n\nX\n0\n9\n");
}

TEST(BackupFile, decimal_scoring_writes_one_decimal_everywhere) {
    FakeStation station("airrifle", true);
    station.main.settings.shooter_name = "Ann";
    Session& s = station.open_window().session();
    s.add_shot(10.4, 1.0);
    s.add_shot(9.8, -1.0);
    // The first shot is an inner ten here too, yet it is written as 10.4: decimal scoring uses
    // neither the X nor the inner count. The total is 10.4 + 9.8.
    EXPECT_EQ(backup_on_disk(station),
              "17-Dec-2026\nairrifle\nAnn\nTotal score:20.2\n\n10.4\n9.8\n");
}

TEST(BackupFile, only_sighters_write_no_file) {
    FakeStation station;
    FakeWindow& w = station.open_window();
    // The flag sits on the window and is set before the shot, so the shot is taken as a sighter
    // and gives no reason to write a backup.
    w.sighters_practise = true;
    w.session().add_shot(9.0, 1.0);
    EXPECT_FALSE(std::filesystem::exists(backup_path(station.main.settings)));
}

TEST(BackupFile, name_is_relative_to_the_data_directory_unless_absolute) {
    FakeStation station;
    Settings_data& settings = station.main.settings;
    const auto dir = station.data.data_dir();
    settings.backupfile = "./halvik_backup.txt";
    // Paths are compared element by element, so a leftover "." would make this fail; the leading
    // "./" has to be removed from the result.
    EXPECT_EQ(backup_path(settings), dir / "halvik_backup.txt");
    settings.backupfile = "";
    EXPECT_EQ(backup_path(settings), dir / "halvik_backup.txt");
    settings.backupfile = "sub/b.txt";
    EXPECT_EQ(backup_path(settings), dir / "sub" / "b.txt");
    const auto absolute = station.data.root() / "elsewhere.txt";
    settings.backupfile = absolute.string();
    EXPECT_EQ(backup_path(settings), absolute);
}

TEST(BackupFile, failure_is_reported_and_the_shot_stays_recorded) {
    FakeStation station;
    // The folder is never created, so opening the backup fails however often it is tried.
    station.main.settings.backupfile = (station.data.root() / "missing" / "b.txt").string();
    Session& s = station.open_window().session();
    ConsoleCapture console;
    s.add_shot(9.0, 1.0);
    EXPECT_TRUE(console.contains("error in saving: "));
    // The failed write must not undo or block the shot: the count has already gone up when the
    // error is printed.
    EXPECT_EQ(s.shot_counter, 1);
    // No temporary file is left behind by the replace-by-rename.
    station.main.settings.backupfile = "b.txt";
    // The backup name is looked up again for this write, so the changed setting takes effect in
    // the running session.
    s.add_shot(8.0, 1.0);
    EXPECT_TRUE(std::filesystem::exists(station.data.data_dir() / "b.txt"));
    EXPECT_FALSE(std::filesystem::exists(station.data.data_dir() / "b.txt.tmp"));
}

TEST(NpyFormat, header_is_version_1_0_padded_to_64_bytes_with_little_endian_type) {
    const auto bytes = npy_bytes(npy_float64({1.5, -2.0}, {2}));
    ASSERT_GE(bytes.size(), 10u);
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 6), "NUMPY");
    EXPECT_EQ(bytes[0], 0x93);
    EXPECT_EQ(bytes[6], 1);
    EXPECT_EQ(bytes[7], 0);
    // The header length is a two-byte little-endian number at bytes 8 and 9, after the six magic
    // bytes and the two version bytes.
    const std::size_t header_length = bytes[8] + 256u * bytes[9];
    // The ten fixed bytes count towards the padding, so the data itself starts at a multiple of
    // 64.
    EXPECT_EQ((10 + header_length) % 64, 0u);
    const std::string header(bytes.begin() + 10, bytes.begin() + 10 + header_length);
    // A search limited to position 0 tests for a prefix; the padding spaces follow it. The comma
    // in (2,) is what makes it a tuple in Python.
    EXPECT_EQ(header.rfind("{'descr': '<f8', 'fortran_order': False, 'shape': (2,), }", 0), 0u);
    EXPECT_EQ(header.back(), '\n');
    EXPECT_EQ(bytes.size(), 10 + header_length + 16);
    double first = 0;
    // The bytes are copied out because a double may not be read in place from an arbitrary offset
    // in a byte buffer.
    std::memcpy(&first, bytes.data() + 10 + header_length, sizeof first);
    EXPECT_DOUBLE_EQ(first, 1.5);
}

TEST(NpyFormat, text_is_stored_as_utf32_without_dimensions) {
    const NpyArray text = npy_text("Åb");
    // The width counts code points, not UTF-8 bytes: the text takes three bytes in the source but
    // two units of four bytes in the array.
    EXPECT_EQ(text.descr, "<U2");
    EXPECT_TRUE(text.shape.empty());
    ASSERT_EQ(text.data.size(), 8u);
    EXPECT_EQ(text.data[0], 0xC5);  // U+00C5
    EXPECT_EQ(text.data[4], 'b');
    EXPECT_EQ(npy_text("").descr, "<U1");
}

TEST(SessionArchive, shapes_follow_the_number_of_rows) {
    FakeStation station;
    Session& s = station.open_window().session();
    auto shape_of = [&](const std::string& key) {
        // The archive is built anew on each call, so the lambda sees the session as it is at that
        // moment.
        for (const auto& [name, array] :
             session_archive(s, 2, "Ann", station.window().timestamp_list)) {
            if (name == key) return array.shape;
        }
        // An empty shape is a valid answer for text, so a missing key returns an impossible shape
        // that makes the comparison fail.
        return std::vector<std::size_t>{99};
    };
    EXPECT_EQ(shape_of("shots"), std::vector<std::size_t>{0});
    s.add_shot(9.0, 1.0);
    s.record_frame({1, 2, 3, 4}, 175, 0);
    // A single row is stored flat, as {2} and not {1, 2}; only from the second row on is there a
    // dimension for rows. The reader has to undo this.
    EXPECT_EQ(shape_of("shots"), std::vector<std::size_t>{2});
    EXPECT_EQ(shape_of("raw"), std::vector<std::size_t>{4});
    s.add_shot(8.0, 1.0);
    s.record_frame({5, 6, 7, 8}, 176, 0);
    EXPECT_EQ(shape_of("shots"), (std::vector<std::size_t>{2, 2}));
    EXPECT_EQ(shape_of("raw"), (std::vector<std::size_t>{2, 4}));
    EXPECT_EQ(shape_of("discipline"), std::vector<std::size_t>{1});
    EXPECT_TRUE(shape_of("name").empty());

    std::vector<std::string> keys;
    for (const auto& member : session_archive(s, 2, "Ann", {})) keys.push_back(member.first);
    // The comparison also fixes the order of the members, not just their names.
    EXPECT_EQ(keys, (std::vector<std::string>{"shots", "raw", "timestamps", "discipline", "scores",
                                              "name", "temp", "date", "covariance"}));
}

TEST(SessionArchive, save_all_appends_the_extension_and_cancel_writes_nothing) {
    FakeStation station;
    Session& s = station.open_window().session();
    auto files = [&] {
        std::vector<std::filesystem::path> found;
        for (const auto& e : std::filesystem::recursive_directory_iterator(station.data.root())) {
            found.push_back(e.path());
        }
        return found;
    };
    const auto before = files();
    // No file name has been scripted yet, so the dialog counts as cancelled and the directory
    // listing must stay the same.
    s.save_all();  // cancelled
    EXPECT_EQ(files(), before);
    const auto target = station.data.root() / "my_session";
    station.prompter.saved_files.otherwise = target.string();
    s.save_all();
    EXPECT_TRUE(std::filesystem::exists(target.string() + ".npz"));
    station.prompter.saved_files.otherwise = (station.data.root() / "second.npz").string();
    s.save_all();
    EXPECT_TRUE(std::filesystem::exists(station.data.root() / "second.npz"));
    // A name that already ends in .npz is taken as it is, without a second extension.
    EXPECT_FALSE(std::filesystem::exists(station.data.root() / "second.npz.npz"));
}

TEST(SessionArchive, unwritable_archive_reaches_the_caller) {
    FakeStation station;
    const auto missing_dir = station.data.root() / "no" / "such";
    station.prompter.saved_files.otherwise = (missing_dir / "dir.npz").string();
    Session& s = station.open_window().session();
    try {
        s.save_all();
        // Reached only if nothing was thrown. The try block replaces EXPECT_THROW because the
        // message is examined as well.
        ADD_FAILURE() << "an archive in a missing folder was reported as saved";
    } catch (const ArchiveError& e) {
        // The caller shows this text, so it names the file it could not write.
        EXPECT_NE(std::string(e.what()).find((missing_dir / "dir.npz").string()), std::string::npos)
            << e.what();
    }
}

TEST(SessionArchive, archive_reads_back_as_written) {
    FakeStation station("airrifle", true);
    FakeWindow& w = station.open_window();
    Session& s = w.session();
    // 65535 is the largest value of a 16-bit channel and would come back negative if it passed
    // through a signed 16-bit type.
    s.record_frame({1, 2, 3, 65535}, 175, 0);
    s.add_shot(10.4, 0.25);
    s.add_miss();
    s.record_frame({5, 6, 7, 8}, 180, 0);
    // The covariance is noted before its shot and belongs to the next one added, here the 9.8.
    s.note_shot_covariance({1e-4, 2e-4, 3e-5});
    s.add_shot(9.8, -1.5);
    w.timestamp_list = {4, 9, 15};
    const auto path = station.data.root() / "back.npz";
    write_session_archive(path, session_archive(s, 2, "Åsa", w.timestamp_list));

    const SessionArchiveData read = read_session_archive(path);
    // The miss has no position, so there are two shots but three scores and three timestamps.
    EXPECT_EQ(read.shots, s.shots);
    EXPECT_EQ(read.raw, s.raw);
    EXPECT_EQ(read.timestamps, w.timestamp_list);
    EXPECT_EQ(read.discipline, 2);
    // Scores run from the oldest to the newest, the opposite of shots and covariance. Code that
    // pairs these lists has to turn one of them round and skip the misses.
    EXPECT_EQ(read.scores, (std::vector<double>{10.4, 0.0, 9.8}));
    EXPECT_EQ(read.name, "Åsa");
    EXPECT_EQ(read.temp, (std::vector<int>{175, 180}));
    EXPECT_EQ(read.date, "17-Dec-2026");
    // Newest first like the shots; the first shot came without a covariance.
    ASSERT_EQ(read.covariance.size(), 2u);
    EXPECT_EQ(read.covariance[0], (std::array<double, 3>{1e-4, 2e-4, 3e-5}));
    // NaN marks a shot without a covariance, so the rows still match the shots one to one. It
    // needs isnan because NaN compares unequal even to itself.
    EXPECT_TRUE(std::isnan(read.covariance[1][0]));
}

TEST(SessionArchive, single_rows_and_empty_lists_read_back_as_rows) {
    FakeStation station;
    Session& s = station.open_window().session();
    s.add_shot(9.0, 2.0);
    const auto path = station.data.root() / "one.npz";
    write_session_archive(path, session_archive(s, 2, "", {}));
    const SessionArchiveData read = read_session_archive(path);
    // Stored flat as two numbers, the lone shot must come back as one row of two, not as two rows.
    EXPECT_EQ(read.shots, (ShotList{{9.0, 2.0}}));
    EXPECT_TRUE(read.raw.empty());
    EXPECT_EQ(read.name, "");
}

TEST(SessionArchive, damaged_archives_are_refused) {
    TempDataDir dir;
    const auto path = dir.root() / "bad.npz";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is read.
    std::ofstream(path) << "not a zip";
    EXPECT_THROW(read_session_archive(path), ArchiveError);
    EXPECT_THROW(read_session_archive(dir.root() / "missing.npz"), ArchiveError);
    // This is a well-formed archive, so it gets past the zip and header checks; three numbers in a
    // row just cannot be one x, y pair.
    write_npz(path, {{"shots", npy_float64({1, 2, 3}, {3})}});
    EXPECT_THROW(read_session_archive(path), ArchiveError);     // wrong shape
    write_npz(path, {{"shots", npy_float64({1, 2}, {2, 2})}});  // header promises four values
    EXPECT_THROW(read_session_archive(path), ArchiveError);
}

}  // namespace
}  // namespace halvik::testing
