// Seeded mutations of the files the station reads from disk: session archives, the settings
// file, calibration files. A reader may refuse a file only with its own error type; it never
// crashes, overruns a buffer (the sanitizers watch), throws anything else or asks for more
// memory than the allocation guard allows. The seed is fixed, so a failure repeats;
// HALVIK_FUZZ_SEED and HALVIK_FUZZ_CASES (cases per reader) make a longer or another run
// (scripts/fuzz-readers).

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "core/settings_data.h"
#include "fuzz/allocation_guard.h"
#include "session/npz_reader.h"
#include "support/archive_forge.h"
#include "support/console_capture.h"
#include "target_link/calibration_file.h"

namespace halvik::testing {
namespace {

// Drives three readers with damaged variants of valid input. A test gives fuzz() a maker, which
// draws a case from the Mutator, and a callback, which returns true for input read cleanly and
// false for a refusal or repair; an exception that leaves the callback becomes a finding. One
// Mutator serves a whole run, so a case depends on the draws of those before it and is reached
// again only by replaying them. Adding a draw or a table entry therefore changes the cases that
// follow. The seed and the count come from the environment, with defaults when unset or empty.
std::uint64_t fuzz_seed() {
    const char* text = std::getenv("HALVIK_FUZZ_SEED");
    return text && *text ? std::strtoull(text, nullptr, 10) : 16016;
}

// Text without a leading number parses as 0. The run then has no cases and fails on the last
// expectation in fuzz, since 0 refusals are not more than 0, so a mistyped count does not pass as
// success.
std::size_t fuzz_cases() {
    const char* text = std::getenv("HALVIK_FUZZ_CASES");
    return text && *text ? std::strtoull(text, nullptr, 10) : 2000;
}

// The single source of randomness for a run, together with the edits that work on raw bytes. Pass
// it by reference: a copy would repeat the same draws. The edits change the buffer in place and
// may leave it empty, so they accept short and empty input.
class Mutator {
  public:
    explicit Mutator(std::uint64_t seed) : random_(seed) {}

    // Uniform over 0 to n - 1. For n = 0 the upper bound would wrap to the largest size_t, so 0 is
    // returned without a draw; that 0 is no valid index into an empty container.
    std::size_t below(std::size_t n) {
        return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
    }
    // below(100) gives 0 to 99, so chance(70) holds for the 70 values 0 to 69.
    bool chance(int percent) { return below(100) < static_cast<std::size_t>(percent); }
    // The table must not be empty, and the reference is valid only as long as the table is.
    template <typename T>
    const T& pick(const std::vector<T>& items) {
        return items[below(items.size())];
    }

    void flip_bits(ForgedBytes& bytes, std::size_t from = 0) {
        // Keeps the subtraction below from wrapping; the first `from` bytes are left untouched.
        if (bytes.size() <= from) return;
        // One to eight flips. The same bit can be hit twice and return to its old value, so a case
        // may come out unchanged.
        for (std::size_t n = 1 + below(8); n > 0; --n) {
            bytes[from + below(bytes.size() - from)] ^= static_cast<std::uint8_t>(1u << below(8));
        }
    }
    // The + 1 puts the full length in the range, so the result runs from empty to uncut.
    void truncate(ForgedBytes& bytes) { bytes.resize(below(bytes.size() + 1)); }
    // A 1-, 2- or 4-byte field somewhere overwritten with an extreme value.
    void overwrite_field(ForgedBytes& bytes) {
        if (bytes.size() < 4) return;
        // The position leaves room for the widest field: with 4 bytes only offset 0 is possible,
        // with 10 bytes offsets 0 to 6.
        const std::size_t at = below(bytes.size() - 3);
        // The array is filled on each call, so the random entry costs a draw whether or not it is
        // picked.
        const std::uint32_t values[] = {
            0,      1,          0x7F,       0xFF,
            0xFFFF, 0x7FFFFFFF, 0xFFFFFFFF, static_cast<std::uint32_t>(random_())};
        const std::uint32_t v = values[below(std::size(values))];
        const std::size_t width = std::size_t{1} << below(3);
        // Low byte first, as ZIP and NPY headers store their numbers. 0xFF at width 4 writes FF 00
        // 00 00, while 0x7FFFFFFF at width 2 is cut to FF FF.
        for (std::size_t k = 0; k < width; ++k)
            bytes[at + k] = static_cast<std::uint8_t>(v >> 8 * k);
    }
    // Any byte value can occur, zero and invalid UTF-8 included, and the length is 0 to
    // max_length.
    std::string text(std::size_t max_length) {
        std::string s(below(max_length + 1), '\0');
        for (char& c : s) c = static_cast<char>(below(256));
        return s;
    }

  private:
    std::mt19937_64 random_;
};

// --- session archives ---

const std::vector<std::string> kDescriptors = {"<f8",
                                               "<i8",
                                               "<f4",
                                               "<i4",
                                               "|u1",
                                               "|b1",
                                               "<U3",
                                               "<U0",
                                               "<f",
                                               "<",
                                               "",
                                               ">f8",
                                               ">i1",
                                               "<x9",
                                               "<f99999999999999999999",
                                               "<U4611686018427387904",
                                               "<c16",
                                               "|O",
                                               "<f8'",
                                               "<u8"};
// Usable shapes stand among malformed and oversized ones. The products 4611686018427387904 * 4 and
// 4294967296 * 4294967296 are both 2^64 and wrap to 0 in 64 bits, whereas 16777216 * 16777216 is
// 2^48, which fits but is far more than the data.
const std::vector<std::string> kShapes = {"",
                                          "0,",
                                          "3,",
                                          "3, 2",
                                          "2, 3",
                                          "3, 4",
                                          "4, 3",
                                          "1,",
                                          "7,",
                                          "0, 0",
                                          "3, 4, 5",
                                          "2305843009213693952, 2",
                                          "4611686018427387904, 4",
                                          "18446744073709551615,",
                                          "18446744073709551616, 1",
                                          "4294967296, 4294967296",
                                          "16777216, 16777216",
                                          "-1,",
                                          "3,,4",
                                          "a, b",
                                          " 3 , 4 ",
                                          "99999999999999999999999999999,",
                                          "1, 1, 1, 1, 1, 1, 1, 1, 1"};

// Works on its own copy and applies one of six equally likely kinds of damage.
ForgedBytes mutated_member(Mutator& m, ForgedBytes bytes) {
    switch (m.below(6)) {
        case 0:
            m.flip_bits(bytes);
            break;
        case 1:
            m.truncate(bytes);
            break;
        case 2: {  // a header that lies: element type, order and shape from the odd tables
            // What follows the first 64 bytes is carried over as data behind the new header. A
            // member can be picked twice in one archive and may already be shorter than that; min
            // then leaves no data instead of a range that starts past the end.
            const std::size_t data_start = std::min<std::size_t>(64, bytes.size());
            const ForgedBytes data(bytes.begin() + static_cast<long>(data_start), bytes.end());
            bytes = npy_member(npy_dictionary(m.pick(kDescriptors), m.chance(50), m.pick(kShapes)),
                               data);
            break;
        }
        case 3:  // header length or version
            // In the NPY format bytes 6 and 7 hold the version and, in version 1, bytes 8 and 9
            // the header length, hence the need for at least 10 bytes.
            if (bytes.size() > 9) bytes[6 + m.below(4)] = static_cast<std::uint8_t>(m.below(256));
            break;
        case 4:
            m.overwrite_field(bytes);
            break;
        default: {  // a dictionary that is not one
            std::string dictionary = m.text(80);
            // Half of the cases keep the opening key and a shape key around the noise, so a parser
            // that looks for them gets further than with noise alone.
            if (m.chance(50)) dictionary = "{'descr': " + dictionary + "'shape': (" + m.text(6);
            bytes = npy_member(dictionary, ForgedBytes(m.below(100), 0x41));
            break;
        }
    }
    return bytes;
}

// Damage goes in at two levels: into members before stored_zip wraps them, so the container is
// built from the changed bytes, and into the finished ZIP. The first can reach the NPY checks
// behind the ZIP layer, the second strikes the container itself.
ForgedBytes mutated_archive(Mutator& m) {
    auto members = valid_session_members();
    const bool member_level = m.chance(70);
    if (member_level) {
        for (std::size_t n = 1 + m.below(2); n > 0; --n) {
            ForgedMember& target = members[m.below(members.size())];
            target.bytes = mutated_member(m, target.bytes);
        }
    }
    if (m.chance(15)) {  // a lying ZIP size
        const std::uint32_t sizes[] = {0, 1, 0x7FFFFFFF, 0xFA000000, 0xFFFFFFFF, 0x01000001};
        members[m.below(members.size())].declared_size = sizes[m.below(std::size(sizes))];
    }
    if (m.chance(5)) members.erase(members.begin() + static_cast<long>(m.below(members.size())));
    ForgedBytes zip = stored_zip(members);
    // An archive whose members were left alone is damaged here without exception; of the others a
    // fifth is damaged twice. In total that is 30 + 70 * 0.2 = 44 of 100 archives.
    if (!member_level || m.chance(20)) {
        switch (m.below(3)) {
            case 0:
                m.flip_bits(zip);
                break;
            case 1:
                m.truncate(zip);
                break;
            default:
                m.overwrite_field(zip);
                break;
        }
    }
    return zip;
}

// Runs `read` on every case; anything but success or the reader's own refusal is a finding.
template <typename Make, typename Read>
void fuzz(const char* reader, Make make, Read read) {
    const std::uint64_t seed = fuzz_seed();
    const std::size_t cases = fuzz_cases();
    Mutator m(seed);
    std::vector<std::string> findings;
    std::size_t refused = 0;
    // The record is not cleared between cases, so it covers the whole loop, including what making
    // the inputs allocates.
    reset_allocation_record();
    for (std::size_t i = 0; i < cases; ++i) {
        // Outside the try on purpose of meaning: an exception while making the input ends the test
        // and is not booked as a finding of the reader.
        auto input = make(m);
        try {
            if (!read(input)) ++refused;
        } catch (const std::exception& e) {
            // The loop goes on after a finding, so one run gives the total, and the case number
            // tells how far to replay.
            findings.push_back("case " + std::to_string(i) + ": " + e.what());
        }
    }
    const AllocationRecord record = allocation_record();
    std::printf("%s: seed %llu, %zu cases, %zu refused, largest allocation %zu bytes\n", reader,
                static_cast<unsigned long long>(seed), cases, refused, record.largest);
    // Counted apart from the findings, because a reader could catch the bad_alloc and report it as
    // an ordinary refusal.
    EXPECT_EQ(record.refused, 0u) << "allocations above the guard's limit";
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(findings.empty()) << findings.size() << " findings, first: " << findings.front();
    // With 2000 cases at least 201 must be refused; otherwise a run could pass while the damage
    // has no effect.
    EXPECT_GT(refused, cases / 10) << "the mutations hardly reach the reader's checks";
}

// Thousands of small files: in memory where the system offers it.
QString scratch_template() {
    // QTemporaryDir replaces the six X with random characters. An empty result tells the callers
    // to use the default temporary location.
    return QDir("/dev/shm").exists() ? "/dev/shm/halvik-fuzz-XXXXXX" : QString();
}

TEST(ReadersFuzz, session_archives_are_read_or_refused_as_not_a_session_archive) {
    const QString where = scratch_template();
    // QTemporaryDir cannot be copied; both branches are temporaries, from which C++17 constructs
    // dir directly.
    QTemporaryDir dir = where.isEmpty() ? QTemporaryDir() : QTemporaryDir(where);
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "f.npz";
    // Cases run one after another and reuse one path. Only NotASessionArchive is caught, so any
    // other exception travels on to fuzz.
    fuzz("session archives", mutated_archive, [&](const ForgedBytes& bytes) {
        write_bytes(file, bytes);
        try {
            read_session_archive(file);
            return true;
        } catch (const NotASessionArchive&) {
            return false;
        }
    });
}

// --- calibration files ---

const std::vector<std::string> kOddNumbers = {"nan",
                                              "-nan",
                                              "inf",
                                              "-inf",
                                              "1e999",
                                              "-1e999",
                                              "1e-999",
                                              "0x1p3",
                                              "1e",
                                              "--1",
                                              "+-1",
                                              "",
                                              "1.7976931348623157e308",
                                              "4.9e-324",
                                              "99999999999999999999999999",
                                              "1,5",
                                              "#",
                                              "\n#x\n"};

std::string mutated_calibration(Mutator& m) {
    std::string text = format_calibration(CalibrationRecord{});
    // One to three edits are stacked, each working on the result of the one before. A cut can
    // leave nothing, which is why the bit flip checks for empty text and the insertions allow
    // position 0 to size().
    for (std::size_t n = 1 + m.below(3); n > 0; --n) {
        switch (m.below(4)) {
            case 0:
                // The spaces make the odd number a token of its own and may split a good one: 12.5
                // can become "12 nan .5".
                text.insert(m.below(text.size() + 1), " " + m.pick(kOddNumbers) + " ");
                break;
            case 1:
                text.resize(m.below(text.size() + 1));
                break;
            case 2:
                if (!text.empty()) text[m.below(text.size())] ^= static_cast<char>(1 << m.below(8));
                break;
            default:
                text.insert(m.below(text.size() + 1), m.text(12));
                break;
        }
    }
    return text;
}

TEST(ReadersFuzz, calibration_files_are_read_or_refused_as_calibration_file_errors) {
    // The parser takes the text itself, so these cases need no file.
    fuzz("calibration files", mutated_calibration, [](const std::string& text) {
        try {
            parse_calibration(text);
            return true;
        } catch (const CalibrationFileError&) {
            return false;
        }
    });
}

// --- the settings and printer files ---

const std::string kSettingsFile =
    "True\nFalse\nTrue\nAnna\nClub\n/tmp/backup.txt\nW\n200\n10.0.0.5\nTrue\n3\n5\nTrue\n"
    "87.5\n99\nTrue\nTrue";
// The entry built with length 3 is the character 1, a zero byte and the character 2; without the
// length the string would end at the zero. 2147483647 is the largest 32-bit int, and -2147483649
// is one below the smallest. No entry holds a newline, so replacing a line keeps the line count.
const std::vector<std::string> kOddLines = {"",
                                            " ",
                                            "0",
                                            "-0",
                                            "-1",
                                            "256",
                                            "1e300",
                                            "-1e300",
                                            "1e-300",
                                            "nan",
                                            "inf",
                                            "-inf",
                                            "99999999999999999999",
                                            "-2147483649",
                                            "2147483647",
                                            "0x10",
                                            "1_000",
                                            "+5",
                                            "++5",
                                            "5.",
                                            ".5",
                                            "True",
                                            "\xff\xfe",
                                            std::string("1\0002", 3),
                                            "\r",
                                            "1e",
                                            "\xc3\x28"};

// One case holds both texts, because Settings_data is given a directory and not a single file.
struct SettingsFiles {
    std::string settings;
    std::string printer;
};

SettingsFiles mutated_settings(Mutator& m) {
    std::string text = kSettingsFile;
    for (std::size_t n = 1 + m.below(3); n > 0; --n) {
        switch (m.below(5)) {
            case 0: {  // one line replaced by an odd one
                // Offsets at which lines begin: "a\nbc" gives 0 and 2. The initial 0 gives even an
                // empty text one line to replace.
                std::vector<std::size_t> starts = {0};
                for (std::size_t i = 0; i < text.size(); ++i)
                    if (text[i] == '\n') starts.push_back(i + 1);
                const std::size_t from = starts[m.below(starts.size())];
                // The last line has no newline after it; find then returns npos, the largest
                // size_t, and min turns that into the end of the text.
                const std::size_t to = std::min(text.find('\n', from), text.size());
                text.replace(from, to - from, m.pick(kOddLines));
                break;
            }
            case 1:
                text.resize(m.below(text.size() + 1));
                break;
            case 2:
                if (!text.empty()) text[m.below(text.size())] ^= static_cast<char>(1 << m.below(8));
                break;
            case 3:
                // A lone newline splits a line and moves those after it down by one, so good
                // values turn up in the wrong places.
                text.insert(m.below(text.size() + 1), m.chance(50) ? "\n" : m.text(8));
                break;
            default:
                text += "\n" + m.text(20);
                break;
        }
    }
    // The printer text is not derived from a valid one; it is always two odd lines.
    return {text, m.pick(kOddLines) + "\n" + m.pick(kOddLines)};
}

// This reader repairs where the others refuse, so the refused count that fuzz prints here is the
// number of cases read with warnings.
TEST(ReadersFuzz, settings_files_are_read_within_their_ranges_or_repaired) {
    const QString where = scratch_template();
    QTemporaryDir dir = where.isEmpty() ? QTemporaryDir() : QTemporaryDir(where);
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path data_dir = dir.path().toStdString();
    ConsoleCapture quiet;
    fuzz("settings files", mutated_settings, [&](const SettingsFiles& files) {
        // The stream is a temporary and closes at the end of the statement, so the bytes are
        // written out before Settings_data reads them. Truncation clears what the previous case
        // left, and binary mode keeps bytes such as a lone carriage return as they are.
        std::ofstream(data_dir / "settings_v46.txt", std::ios::binary | std::ios::trunc)
            << files.settings;
        std::ofstream(data_dir / "printer_cal.txt", std::ios::binary | std::ios::trunc)
            << files.printer;
        const Settings_data s(data_dir);
        // The two printer values are held to no range here, only to being finite, which rules out
        // nan and inf.
        const bool within =
            in_range(kBrightnessRange, s.brightness) && in_range(kLaneRange, s.lane) &&
            in_range(kBandMoveRange, s.band_move_airpistol) && in_range(kScaleRange, s.scale) &&
            in_range(kSensitivityRange, s.sensitivity) && std::isfinite(s.printer_X) &&
            std::isfinite(s.printer_Y);
        // Thrown rather than expected, so that fuzz records it as a finding with its case number.
        if (!within) throw std::runtime_error("a setting outside its range was kept");
        // What was written back reads back without a repair.
        if (!Settings_data(data_dir).read_warnings.empty()) {
            throw std::runtime_error("the repaired file needs another repair");
        }
        // Taken from the first reading; the second object above serves only to check the repaired
        // files.
        return s.read_warnings.empty();
    });
}

}  // namespace
}  // namespace halvik::testing
