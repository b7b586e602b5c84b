// Session archives read back by numpy itself, the way other tools read them.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "session/discipline_catalogue.h"
#include "session/npz_reader.h"
#include "session/session_fakes.h"
#include "session/session_files.h"

namespace halvik::testing {
namespace {

// Checks the session archive format in both directions against numpy running in a Python child
// process. On the way out, a session or its archive data is written to disk, load_with_numpy turns
// the file into one JSON object, and numbers and shape unpack its members for comparison. On the
// way in, numpy writes the archive and read_session_archive has to recover the values. Python with
// numpy is required: without it the tests fail, they are not skipped.
std::string python() {
    return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

// Loads the archive with numpy and describes every member as JSON.
QJsonObject load_with_numpy(const std::filesystem::path& archive) {
    // The zip file is opened a second time through zipfile because the arrays from np.load do not
    // tell the member order or whether a member was compressed (type 0 is stored). Both facts go
    // into the same object as the arrays, under "order" and "stored".
    const std::string script =
        "import json, sys, zipfile, numpy as np\n"
        "path = sys.argv[1]\n"
        "z = zipfile.ZipFile(path)\n"
        "d = np.load(path)\n"
        "out = {'order': [i.filename for i in z.infolist()],\n"
        "       'stored': all(i.compress_type == 0 for i in z.infolist())}\n"
        "for k in d.files:\n"
        "    a = d[k]\n"
        "    v = np.nan_to_num(a, nan=-999.0) if a.dtype.kind == 'f' else a\n"  // JSON has no NaN
        "    out[k] = {'shape': list(a.shape), 'kind': a.dtype.kind,\n"
        "              'size': a.dtype.itemsize, 'value': v.tolist()}\n"
        "print(json.dumps(out))\n";
    const auto script_path = archive.parent_path() / "describe.py";
    {
        std::FILE* f = std::fopen(script_path.c_str(), "w");
        EXPECT_NE(f, nullptr);
        std::fputs(script.c_str(), f);
        // Closing writes out the buffered text, so the script is complete before Python opens it.
        std::fclose(f);
    }
    const std::string command = python() + " " + script_path.string() + " " + archive.string();
    // The deleter waits for the child when the function returns and is not called for a null pipe.
    // The exit status is dropped; a failed script shows up as output that is not JSON.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    EXPECT_NE(pipe, nullptr);
    std::string output;
    // fgets takes at most 4095 characters at a time, so a longer JSON line arrives in pieces that
    // are joined in output.
    std::array<char, 4096> buffer{};
    while (pipe && std::fgets(buffer.data(), buffer.size(), pipe.get())) output += buffer.data();
    const QJsonDocument json = QJsonDocument::fromJson(QByteArray::fromStdString(output));
    // ASSERT macros need a function returning void, so this only records the failure. The object
    // returned is then empty, and the callers stop on that.
    EXPECT_TRUE(json.isObject()) << "numpy could not load the archive: " << output;
    return json.object();
}

// Flattens one level of nesting row by row: [[8.25, -3.5], [9.5, 1.25]] becomes 8.25, -3.5, 9.5,
// 1.25. The row layout is lost this way, so tests compare the shape separately.
std::vector<double> numbers(const QJsonValue& value) {
    std::vector<double> out;
    for (const QJsonValue& v : value.toArray()) {
        if (v.isArray()) {
            for (const QJsonValue& inner : v.toArray()) out.push_back(inner.toDouble());
        } else {
            out.push_back(v.toDouble());
        }
    }
    return out;
}

// A numpy scalar has the shape (), which gives an empty vector here; a member that is absent gives
// the same.
std::vector<int> shape(const QJsonObject& member) {
    std::vector<int> out;
    for (const QJsonValue& v : member["shape"].toArray()) out.push_back(v.toInt());
    return out;
}

TEST(NpzArchive, numpy_loads_every_array_with_its_shape_type_and_values) {
    FakeStation station("ilmaluodikko", false);
    station.main.settings.shooter_name = "Åsa Skytt";
    FakeWindow& w = station.open_window();
    Session& s = w.session();
    // 40000 is above 32767, so it would come back negative from a signed 16-bit array.
    s.record_frame({100, 200, 300, 40000}, 175, 0);
    // Noted before the shot it belongs to. The second shot gets none, which leaves a gap for the
    // covariance member to fill.
    s.note_shot_covariance({4e-5, 2.5e-5, -1e-5});
    s.add_shot(9.5, 1.25);
    s.record_frame({500, 600, 700, 800}, 181, 0);
    s.add_shot(8.25, -3.5);
    // A miss adds a score of 0 but no shot position and no frame, so three scores stand beside two
    // shots and two temperatures.
    s.add_miss();
    w.timestamp_list = {3, 7, 12};

    // The current directory belongs to the whole process, so it is changed only around the
    // autosave and then put back for later tests.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(station.data.root());
    s.autosave_all();
    std::filesystem::current_path(previous);

    const QJsonObject a = load_with_numpy(station.data.root() / "shot_data.npz");
    ASSERT_FALSE(a.isEmpty());
    EXPECT_TRUE(a["stored"].toBool());
    QStringList order;
    for (const QJsonValue& v : a["order"].toArray()) order << v.toString();
    EXPECT_EQ(order.join(",").toStdString(),
              "shots.npy,raw.npy,timestamps.npy,discipline.npy,scores.npy,name.npy,temp.npy,"
              "date.npy,covariance.npy");

    const QJsonObject shots = a["shots"].toObject();
    EXPECT_EQ(shape(shots), (std::vector<int>{2, 2}));
    EXPECT_EQ(shots["kind"].toString(), "f");
    EXPECT_EQ(shots["size"].toInt(), 8);
    EXPECT_EQ(numbers(shots["value"]),
              (std::vector<double>{8.25, -3.5, 9.5, 1.25}));  // newest first

    const QJsonObject raw = a["raw"].toObject();
    EXPECT_EQ(shape(raw), (std::vector<int>{2, 4}));
    EXPECT_EQ(raw["kind"].toString(), "i");
    // Frames keep the order of recording, the reverse of the shots: the frame of the 9.5 shot is
    // the first row here, its position the last row above.
    EXPECT_EQ(numbers(raw["value"]),
              (std::vector<double>{100, 200, 300, 40000, 500, 600, 700, 800}));

    EXPECT_EQ(numbers(a["timestamps"].toObject()["value"]), (std::vector<double>{3, 7, 12}));
    const QJsonObject code = a["discipline"].toObject();
    EXPECT_EQ(shape(code), std::vector<int>{1});
    EXPECT_EQ(numbers(code["value"]), std::vector<double>{3});  // autosave code of ilmaluodikko
    // This discipline counts whole rings: 9.5 gives 9, 8.25 gives 8, and the miss gives 0.
    EXPECT_EQ(numbers(a["scores"].toObject()["value"]), (std::vector<double>{9, 8, 0}));
    EXPECT_EQ(numbers(a["temp"].toObject()["value"]), (std::vector<double>{175, 181}));

    const QJsonObject name = a["name"].toObject();
    // The name is a scalar string, not a vector of one as the discipline code is.
    EXPECT_TRUE(shape(name).empty());
    EXPECT_EQ(name["kind"].toString(), "U");
    EXPECT_EQ(name["value"].toString().toStdString(), "Åsa Skytt");
    EXPECT_EQ(a["date"].toObject()["value"].toString().toStdString(), "17-Dec-2026");

    // Row for row with the shots; the second shot came without one: NaN.
    const QJsonObject covariance = a["covariance"].toObject();
    EXPECT_EQ(shape(covariance), (std::vector<int>{2, 3}));
    EXPECT_EQ(covariance["kind"].toString(), "f");
    // The script replaces NaN by -999, so the first row is the newer shot without a covariance.
    // Exact comparison works because Python prints a double with enough digits to read back the
    // same value.
    EXPECT_EQ(numbers(covariance["value"]),
              (std::vector<double>{-999, -999, -999, 4e-5, 2.5e-5, -1e-5}));
}

TEST(NpzArchive, one_shot_is_a_vector_of_two_and_no_frame_an_empty_vector) {
    FakeStation station("airrifle", true);
    Session& s = station.open_window().session();
    s.add_shot(10.4, 0.5);
    const auto path = station.data.root() / "one.npz";
    write_session_archive(path, session_archive(s, saved_discipline_code(s.discipline), "Ann", {}));
    const QJsonObject a = load_with_numpy(path);
    ASSERT_FALSE(a.isEmpty());
    // A single shot loses its row dimension: the shape is {2}, not {1, 2}.
    EXPECT_EQ(shape(a["shots"].toObject()), std::vector<int>{2});
    EXPECT_EQ(numbers(a["shots"].toObject()["value"]), (std::vector<double>{10.4, 0.5}));
    EXPECT_EQ(shape(a["raw"].toObject()), std::vector<int>{0});
    EXPECT_EQ(shape(a["timestamps"].toObject()), std::vector<int>{0});
    EXPECT_EQ(numbers(a["discipline"].toObject()["value"]), std::vector<double>{2});
    // Here the decimals are kept, unlike in the whole-ring discipline above.
    EXPECT_EQ(numbers(a["scores"].toObject()["value"]), std::vector<double>{10.4});
}

TEST(NpzArchive, archives_written_by_numpy_read_back_including_compressed_and_fortran_order) {
    TempDataDir dir;
    const auto path = dir.root() / "from_numpy.npz";
    // The Fortran-order array lies in the file column by column, as 1, 5, 2, 6, 3, 7, 4, 65535,
    // and the reader has to turn it back into rows. The integers also differ in width: temp is
    // int32, while raw has numpy's default type. The name is written as an escape that Python
    // decodes, which keeps the shell command plain ASCII.
    const std::string command =
        python() +
        " -c \"import numpy as np, sys; "
        "np.savez_compressed(sys.argv[1], shots=np.array([[1.5, -2.0], [3.25, 4.0]]), "
        "raw=np.asfortranarray(np.array([[1, 2, 3, 4], [5, 6, 7, 65535]])), "
        "timestamps=np.array([1.0]), discipline=np.array([3]), "
        "scores=np.array([9.5, 0.0]), name=np.array(u'\\u00c5sa'), "
        "temp=np.array([175, 176], dtype=np.int32), date=np.array('1-Jan-2026'))\" " +
        path.string();
    // Stops here if Python fails, since there would be no complete archive to read.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const SessionArchiveData read = read_session_archive(path);
    EXPECT_EQ(read.shots, (ShotList{{1.5, -2.0}, {3.25, 4.0}}));
    EXPECT_EQ(read.raw, (std::vector<std::array<int, 4>>{{1, 2, 3, 4}, {5, 6, 7, 65535}}));
    EXPECT_EQ(read.discipline, 3);
    EXPECT_EQ(read.scores, (std::vector<double>{9.5, 0.0}));
    EXPECT_EQ(read.name, "Åsa");
    EXPECT_EQ(read.temp, (std::vector<int>{175, 176}));
    EXPECT_EQ(read.date, "1-Jan-2026");
    EXPECT_TRUE(read.covariance.empty());  // written before the member existed
}

}  // namespace
}  // namespace halvik::testing
