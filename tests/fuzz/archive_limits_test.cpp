// The archive reader believes no size it is told: a shape whose byte count wraps, a ZIP entry
// that claims gigabytes, a small deflated member that expands far beyond any session.

#include <gtest/gtest.h>
#include <zip.h>

#include <QTemporaryDir>
#include <filesystem>

#include "fuzz/allocation_guard.h"
#include "session/npz_reader.h"
#include "support/archive_forge.h"

namespace halvik::testing {
namespace {

// Forges session archives in a temporary directory, hands them to read_session_archive and judges
// the refusal by its text and by the allocation record. A test writes its file first and then
// calls expect_refused, which clears the process-wide record, reads the file and checks both. The
// first test shows that the unaltered forged session is accepted, so a later refusal can be put
// down to what that test changed. The last test takes the same steps by hand because it needs a
// wider memory bound.
class ArchiveLimits : public ::testing::Test {
  protected:
    std::filesystem::path file(const std::string& name) const {
        return std::filesystem::path(dir_.path().toStdString()) / name;
    }
    // Reads the file, expecting a refusal that names the file and says why.
    void expect_refused(const std::filesystem::path& path, const std::string& reason) {
        // Forging the file allocates too, 48 MiB for the bomb, so the record is cleared here to
        // make the 1 MiB bound below measure the reading alone.
        reset_allocation_record();
        try {
            read_session_archive(path);
            ADD_FAILURE() << path << " was read";
        } catch (const NotASessionArchive& e) {
            // rfind from position 0 can match only at the start, so this is a prefix test.
            EXPECT_EQ(std::string(e.what()).rfind(path.string() + ": not a session archive: ", 0),
                      0u)
                << e.what();
            EXPECT_NE(e.reason().find(reason), std::string::npos) << e.what();
        }
        const AllocationRecord record = allocation_record();
        // A request the guard turned down shows here even if the reader had changed the bad_alloc
        // into its own error.
        EXPECT_EQ(record.refused, 0u);
        EXPECT_LT(record.largest, std::size_t{1} << 20) << "bytes in one allocation";
    }

  private:
    QTemporaryDir dir_;
};

// In a 3 by 4 array stored by columns, element (2, 0), here 30020, is third in the data; taken by
// rows it would land at (0, 2).
TEST_F(ArchiveLimits, the_forged_session_reads_back_with_its_fortran_frames_in_rows) {
    write_bytes(file("good.npz"), stored_zip(valid_session_members()));
    const SessionArchiveData data = read_session_archive(file("good.npz"));
    ASSERT_EQ(data.raw.size(), 3u);
    EXPECT_EQ(data.raw[0], (std::array<int, 4>{30000, 30100, 30200, 30300}));
    EXPECT_EQ(data.raw[2], (std::array<int, 4>{30020, 30120, 30220, 30320}));
    ASSERT_EQ(data.shots.size(), 3u);
    EXPECT_EQ(data.shots[1], (std::array<double, 2>{3.25, 4.0}));
    EXPECT_EQ(data.temp, (std::vector<int>{180, 181, 182}));
    EXPECT_EQ(data.name, "Ann");
    EXPECT_EQ(data.date, "2026-12-18");
}

TEST_F(ArchiveLimits, shapes_whose_byte_count_wraps_or_outgrows_the_data_are_refused) {
    const struct {
        const char* shape;
        bool fortran;
        const char* reason;
    } cases[] = {
        {"2305843009213693952, 2", true, "NPY shape is too large"},  // 2^61 * 2 * 8 wraps to 0
        {"4194304, 4194304", true, "NPY shape is too large"},        // each fits, not the product
        {"3, 4, 5", true, "above two dimensions"},
        {"3, 5", true, "the header declares 120"},
        {"18446744073709551616, 4", false, "NPY shape is too large"},
        {"3, -4", false, "is not a shape"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        // 96 bytes are what 3 by 4 eight-byte integers need, so the data suits a good shape and
        // only the header is wrong; 3 by 5 declares 15 * 8 = 120.
        const ForgedBytes raw =
            npy_member(npy_dictionary("<i8", c.fortran, c.shape), ForgedBytes(96, 0));
        write_bytes(file("shape.npz"), stored_zip(session_with("raw.npy", {"raw.npy", raw})));
        expect_refused(file("shape.npz"), c.reason);
    }
}

TEST_F(ArchiveLimits, a_member_that_claims_gigabytes_is_refused_before_it_is_read) {
    for (const std::uint32_t declared : {0xFA000000u, 0x01000001u}) {
        SCOPED_TRACE(declared);
        auto members = valid_session_members();
        // The expected reason names shots.npy, so that has to be the first member. 0x01000001 is
        // one byte above 16 MiB.
        members[0].declared_size = declared;
        write_bytes(file("lying.npz"), stored_zip(members));
        EXPECT_LT(std::filesystem::file_size(file("lying.npz")), 4096u);
        expect_refused(file("lying.npz"), "shots.npy declares");
    }
}

TEST_F(ArchiveLimits, a_member_that_claims_more_than_it_holds_is_refused) {
    auto members = valid_session_members();
    // A claim 4000 bytes too high is still far below 16 MiB, so the shortfall itself has to be
    // noticed here.
    members[0].declared_size = static_cast<std::uint32_t>(members[0].bytes.size() + 4000);
    write_bytes(file("lying.npz"), stored_zip(members));
    expect_refused(file("lying.npz"), "shots.npy");
}

// The members deflated, as numpy's savez_compressed writes them.
void write_deflated(const std::filesystem::path& path, const std::vector<ForgedMember>& members) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const ForgedMember& m : members) {
        // The last 0 leaves the buffer with the caller, and libzip reads it only in zip_close, so
        // members must outlive that call.
        zip_source_t* source = zip_source_buffer(archive, m.bytes.data(), m.bytes.size(), 0);
        const zip_int64_t index = zip_file_add(archive, m.name.c_str(), source, 0);
        ASSERT_GE(index, 0);
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

// The NPY header is truthful, 6291456 * 8 is 48 MiB, and the guard would allow that much; it is
// the 1 MiB bound in expect_refused that catches a reader making room for the expanded data.
TEST_F(ArchiveLimits, a_zip_bomb_is_refused_before_it_expands) {
    // 48 MiB of one value deflate to about 50 kB.
    write_deflated(
        file("bomb.npz"),
        session_with("timestamps.npy",
                     {"timestamps.npy", npy_member(npy_dictionary("<f8", false, "6291456,"),
                                                   ForgedBytes(std::size_t{48} << 20, 0))}));
    EXPECT_LT(std::filesystem::file_size(file("bomb.npz")), std::uintmax_t{1} << 20);
    expect_refused(file("bomb.npz"), "timestamps.npy declares");
}

TEST_F(ArchiveLimits, arrays_each_within_the_limit_are_refused_beyond_the_archive_limit) {
    auto members = valid_session_members();
    // Four fillers come to 64000000 data bytes, within the 67108864 allowed, and a fifth makes
    // 80000000, so at least five members must carry one.
    const ForgedBytes filler =
        npy_member(npy_dictionary("|u1", false, "16000000,"), ForgedBytes(16000000, 0));
    for (ForgedMember& m : members) {
        if (m.name != "name.npy" && m.name != "date.npy" && m.name != "discipline.npy")
            m.bytes = filler;
    }
    write_deflated(file("many.npz"), members);
    reset_allocation_record();
    try {
        read_session_archive(file("many.npz"));
        ADD_FAILURE() << "read";
    } catch (const NotASessionArchive& e) {
        EXPECT_NE(e.reason().find("the members hold more than 67108864 bytes"), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(allocation_record().refused, 0u);
    // This leaves room for one filler but not for the sum of them.
    EXPECT_LE(allocation_record().largest, std::size_t{32} << 20);
}

}  // namespace
}  // namespace halvik::testing
