/*
 * Sends shots and notes to a loopback master and compares the exact text that arrives, directly
 * and through background threads, and checks that a failed send ends as a console line. The last
 * test covers the way back, where tasks posted by another thread wait for the Qt event loop.
 */
#include "range_link/uploads.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <thread>

#include "range_link/qt_ui_poster.h"
#include "range_link/range_fakes.h"
#include "support/console_capture.h"

namespace halvik {
namespace {

TEST(Uploads, shot_message_reaches_the_master) {
    testing::TestRangeMaster master;
    send_shot_data_to_server("127.0.0.1", master.port_out(), 2, "10.4", 5, {-3.24, 41.06});
    ASSERT_TRUE(master.wait_for_count(1));
    // Coordinates travel with one decimal: -3.24 becomes -3.2 and 41.06 becomes 41.1.
    EXPECT_EQ(master.texts()[0], "2\nshot\n10.4\n5\n-3.2\n41.1\nmessage end");
}

TEST(Uploads, refused_connection_is_reported_on_the_console_only) {
    testing::ConsoleCapture console;
    const int port = testing::TestRangeMaster::free_tcp_port();
    send_shot_data_to_server("127.0.0.1", port, 2, "10.4", 5, {0, 0});
    EXPECT_TRUE(console.contains("Connection to 127.0.0.1 failed, unable to send shot data"));
    send_note_to_server("127.0.0.1", port, 2, "match started");
    // One line for each failed send so far, the shot and the note. An exception from either would
    // fail the test.
    EXPECT_EQ(console.lines().size(), 2u);
    send_shot_data_to_server("not-an-address", port, 2, "10.4", 5, {0, 0});
    EXPECT_TRUE(console.contains("not an IPv4 address"));
}

TEST(Uploads, uploader_sends_shots_and_notes_from_threads_of_their_own) {
    testing::TestRangeMaster master;
    {
        // Declared before the uploader that refers to it, so it is destroyed after it at the end
        // of the block.
        BackgroundThreads threads;
        RangeShotUploader uploader(threads);
        uploader.send_shot_data_to_server(
            {"127.0.0.1", master.port_out(), 4, "0.0", 7, {5.0, 6.0}});
        uploader.send_note_to_server("127.0.0.1", master.port_out(), 4, "sighters started");
    }  // joins the senders
    ASSERT_TRUE(master.wait_for_count(2));
    auto messages = master.texts();
    std::sort(messages.begin(), messages.end());  // uploads are not ordered among themselves
    // Both texts begin with "4\ns", and 'h' sorts before 'i', so the shot comes first.
    EXPECT_EQ(messages[0], "4\nshot\n0.0\n7\n5.0\n6.0\nmessage end");
    EXPECT_EQ(messages[1], "4\nsighters started\nmessage end");
}

TEST(QtUiThreadPoster, tasks_from_another_thread_run_in_the_event_loop_in_order) {
    // QCoreApplication keeps a reference to argc, so the variable has to outlive app.
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    QtUiThreadPoster poster(&app);
    std::vector<int> ran;
    std::vector<std::thread::id> threads;
    std::thread network([&] {
        for (int i = 0; i < 3; ++i) {
            // The loop counter is captured by value because the task runs after the loop has
            // ended; the vectors outlive the tasks and are captured by reference.
            poster.post([&, i] {
                ran.push_back(i);
                threads.push_back(std::this_thread::get_id());
            });
        }
    });
    network.join();
    // All three posts are complete after the join, yet nothing has run, because this thread has
    // not processed its events. The vectors need no lock, as the tasks run on this thread.
    EXPECT_TRUE(ran.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

}  // namespace
}  // namespace halvik
