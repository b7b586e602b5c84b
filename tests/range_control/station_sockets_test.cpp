// The engine's sockets on loopback: the message server with the caps of the station's own
// listener, and the link that sends each command on a connection of its own.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

#include "range_control/message_server.h"
#include "range_control/qt_station_link.h"
#include "range_link/message_format.h"
#include "support/console_capture.h"
#include "support/eventually.h"

namespace halvik::range {
namespace {

// The sockets live on this thread's event loop: wait by running it.
template <class Condition>
bool run_until(Condition condition, int limit_ms = 5000) {
    return halvik::testing::eventually(condition, std::chrono::milliseconds(limit_ms),
                                       halvik::testing::run_events);
}

void pump_for(int ms) {
    run_until([] { return false; }, ms);
}

class MessageServerTest : public ::testing::Test {
  protected:
    void start(MessageServerLimits limits) {
        server = std::make_unique<MessageServer>(
            [this](const std::string& text, const std::string& peer) {
                received.push_back(text);
                peers.push_back(peer);
            },
            limits);
        ASSERT_TRUE(server->listen(QHostAddress::LocalHost, 0));
    }
    std::unique_ptr<QTcpSocket> connect_client() {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(server->port()));
        EXPECT_TRUE(socket->waitForConnected(2000));
        return socket;
    }
    void send_and_close(const std::string& bytes) {
        auto socket = connect_client();
        socket->write(bytes.data(), static_cast<qint64>(bytes.size()));
        socket->waitForBytesWritten(2000);
        socket->disconnectFromHost();
    }
    testing::ConsoleCapture console;
    std::unique_ptr<MessageServer> server;
    std::vector<std::string> received;
    std::vector<std::string> peers;
};

TEST_F(MessageServerTest, takes_a_message_by_its_closing_or_by_the_peer_closing) {
    start({});
    const std::string status = status_message(3, AppStatus::IP_MATCH);
    auto open = connect_client();  // stays open after its closing line
    open->write(status.data(), static_cast<qint64>(status.size()));
    ASSERT_TRUE(run_until([&] { return received.size() == 1; }));
    EXPECT_EQ(received[0], status);
    EXPECT_EQ(peers[0], "127.0.0.1");
    send_and_close("4\ncall in\n");
    ASSERT_TRUE(run_until([&] { return received.size() == 2; }));
    EXPECT_EQ(received[1], "4\ncall in\n");
    EXPECT_TRUE(run_until([&] { return server->open_connections() == 0; }));
}

TEST_F(MessageServerTest, drops_what_breaks_a_cap_and_goes_on) {
    MessageServerLimits limits;
    limits.max_message_bytes = 1024;
    limits.first_byte_ms = 200;
    limits.whole_message_ms = 600;
    limits.max_connections = 3;
    start(limits);

    send_and_close(std::string(2000, 'x'));  // oversize
    ASSERT_TRUE(run_until([&] { return console.contains("longer than 1 KiB"); }));

    auto idle = connect_client();  // never sends
    ASSERT_TRUE(run_until([&] { return console.contains("no byte within 0.2 s"); }));

    auto slow = connect_client();  // a byte now and then, never the closing
    ASSERT_TRUE(run_until([&] {
        slow->write("3", 1);
        pump_for(50);
        return console.contains("took longer than 0.6 s");
    }));

    // More connections at once than the cap: the ones beyond it wait for a free place, so a
    // message behind idle connections is still taken once they are dropped.
    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (int i = 0; i < 5; ++i) held.push_back(connect_client());
    ASSERT_TRUE(run_until([&] { return server->open_connections() == 3; }));
    send_and_close(call_in_message(4));
    pump_for(50);
    EXPECT_LE(server->open_connections(), 3);
    ASSERT_TRUE(run_until([&] { return received.size() == 1; }, 5000));
    EXPECT_EQ(received[0], call_in_message(4));
    // Taken only once the three idle connections before it had been dropped.
    EXPECT_GE(console.count("no byte within 0.2 s"), 1 + 3);
    held.clear();
    ASSERT_TRUE(run_until([&] { return server->open_connections() == 0; }));
    received.clear();

    send_and_close(call_in_message(3));
    ASSERT_TRUE(run_until([&] { return received.size() == 1; }));
    EXPECT_EQ(received[0], call_in_message(3));
}

// Sixteen read at once, the rest waiting their turn: every message of the flood is taken.
TEST_F(MessageServerTest, a_flood_of_messages_is_taken_whole_sixteen_at_a_time) {
    MessageServerLimits limits;
    limits.max_connections = 16;
    start(limits);
    std::vector<std::unique_ptr<QTcpSocket>> flood;
    for (int i = 0; i < 200; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(server->port()));
        const std::string text = shot_message(3, "10.0", i + 1, {0.0, 0.0});
        socket->write(text.data(), static_cast<qint64>(text.size()));
        flood.push_back(std::move(socket));
    }
    ASSERT_TRUE(run_until([&] { return received.size() == 200; }, 20000)) << received.size();
    EXPECT_TRUE(run_until([&] { return server->open_connections() == 0; }));
    flood.clear();
    send_and_close(call_in_message(5));
    EXPECT_TRUE(
        run_until([&] { return !received.empty() && received.back() == call_in_message(5); }));
}

TEST(QtStationLink, sends_each_message_on_its_own_connection_and_tells_a_failure) {
    QTcpServer station;
    ASSERT_TRUE(station.listen(QHostAddress::LocalHost, 0));
    QtStationLink link(QHostAddress::LocalHost, 0);
    std::vector<std::string> results;
    const std::string text = build_message(3, "start match", {});
    link.send("127.0.0.1", station.serverPort(), text,
              [&](const std::string& error) { results.push_back("sent:" + error); });
    std::string arrived;
    std::unique_ptr<QTcpSocket> peer;
    ASSERT_TRUE(run_until([&] {
        if (!peer && station.hasPendingConnections()) peer.reset(station.nextPendingConnection());
        if (peer) arrived += peer->readAll().toStdString();
        return arrived == text && results.size() == 1;
    }));
    EXPECT_EQ(results[0], "sent:");
    const int closed_port = station.serverPort();
    peer.reset();
    station.close();
    link.send("127.0.0.1", closed_port, text,
              [&](const std::string& error) { results.push_back(error); });
    ASSERT_TRUE(run_until([&] { return results.size() == 2; }));
    EXPECT_NE(results[1], "");
}

}  // namespace
}  // namespace halvik::range
