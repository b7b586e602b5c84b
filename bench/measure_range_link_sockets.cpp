// Measures what the range link asks of its socket layer, for the hand-written POSIX layer and for
// Qt Network used the two ways a listener thread could use it:
// - how long a listener blocked in its wait takes to leave after the stop (the station stops its
//   listeners when the user turns the network off and at shutdown);
// - how often an idle waiting thread wakes up;
// - whether Qt's sockets work on a plain thread without a Qt application (the listeners and the
//   senders are std::threads; a headless program may have no QCoreApplication);
// - the time to connect, send one message and have it read, on the loopback.
// Prints one line per figure. Usage: measure_range_link_sockets [ROUNDS]

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "range_link/tcp_transport.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Figures {
    double median = 0, max = 0;
};

Figures figures(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.back()};
}

std::atomic<int> qt_warnings{0};
void count_warnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtDebugMsg) {
        if (qt_warnings.fetch_add(1) == 0)
            std::printf("  first Qt message: %s\n", qPrintable(text));
    }
}

// A free port, found by binding port 0.
int free_port() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The hand-written layer: the listener waits on its socket and the stop pipe.
double posix_stop_ms(int port) {
    halvik::net::StopSignal stop;
    halvik::net::Socket server = halvik::net::listen_on(port, 16);
    std::atomic<bool> waiting{false};
    std::thread listener([&] {
        waiting = true;
        halvik::net::wait_readable(server, 10, &stop);
    });
    while (!waiting) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto start = Clock::now();
    stop.raise();
    listener.join();
    return ms_since(start);
}

// Qt's blocking wait cannot be woken from another thread: the listener waits in slices and
// looks at a flag between them. Returns the stop time; counts the slices per second idle.
double qt_sliced_stop_ms(int port, int slice_ms, int offset_ms, double* wakeups_per_s) {
    std::atomic<bool> stop{false}, waiting{false};
    std::atomic<int> slices{0};
    Clock::time_point began;
    std::thread listener([&] {
        QTcpServer server;
        server.listen(QHostAddress::Any, static_cast<quint16>(port));
        began = Clock::now();
        waiting = true;
        while (!stop && !server.waitForNewConnection(slice_ms)) ++slices;
    });
    while (!waiting) std::this_thread::yield();
    // The stop falls anywhere within a slice, as a user's click does.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000 + offset_ms));
    const auto start = Clock::now();
    stop = true;
    listener.join();
    *wakeups_per_s = slices / std::chrono::duration<double>(start - began).count();
    return ms_since(start);
}

// Qt with an event loop on the listener's own QThread: quit() wakes it at once.
double qt_event_loop_stop_ms(int port) {
    QThread thread;
    QTcpServer* server = nullptr;
    QObject::connect(&thread, &QThread::started, [&] {
        server = new QTcpServer;
        server->listen(QHostAddress::Any, static_cast<quint16>(port));
    });
    QObject::connect(&thread, &QThread::finished, [&] { delete server; });
    thread.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto start = Clock::now();
    thread.quit();
    thread.wait();
    return ms_since(start);
}

// Connect, send one short message, close; the listener reads it to the end. Per round in ms.
double posix_message_ms(int port) {
    halvik::net::Socket server = halvik::net::listen_on(port, 16);
    const std::string text = "START SIGHTERS\nmessage end";
    const auto start = Clock::now();
    std::thread sender([&] { halvik::net::send_text("127.0.0.1", port, text, 20); });
    halvik::net::wait_readable(server, 20, nullptr);
    auto accepted = halvik::net::accept_connection(server);
    std::string got;
    while (got.size() < text.size()) {
        halvik::net::wait_readable(accepted.connection, 20, nullptr);
        const std::string chunk = halvik::net::receive_chunk(accepted.connection, 1024);
        if (chunk.empty()) break;
        got += chunk;
    }
    sender.join();
    return ms_since(start);
}

double qt_message_ms(int port) {
    const QByteArray text = "START SIGHTERS\nmessage end";
    QTcpServer server;
    server.listen(QHostAddress::Any, static_cast<quint16>(port));
    const auto start = Clock::now();
    std::thread sender([&] {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
        if (!socket.waitForConnected(20000)) return;
        socket.write(text);
        socket.waitForBytesWritten(20000);
        socket.disconnectFromHost();
        if (socket.state() != QAbstractSocket::UnconnectedState) socket.waitForDisconnected(20000);
    });
    server.waitForNewConnection(20000);
    QTcpSocket* connection = server.nextPendingConnection();
    QByteArray got;
    while (connection != nullptr && got.size() < text.size() && connection->waitForReadyRead(20000))
        got += connection->readAll();
    sender.join();
    delete connection;
    return ms_since(start);
}

void print(const char* what, const Figures& f, const char* unit) {
    std::printf("%-58s median %8.3f %s, max %8.3f %s\n", what, f.median, unit, f.max, unit);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    qInstallMessageHandler(count_warnings);

    // On a plain thread before any Qt application exists, as a headless program would.
    qt_warnings = 0;
    std::vector<double> no_app;
    for (int i = 0; i < 5; ++i) no_app.push_back(qt_message_ms(free_port()));
    std::printf(
        "Qt sockets on a std::thread without a QCoreApplication: %d Qt warnings, "
        "message %.3f ms\n",
        qt_warnings.load(), figures(no_app).median);

    QCoreApplication app(argc, argv);
    qt_warnings = 0;
    std::vector<double> posix_stop, sliced_stop, sliced_wakeups, loop_stop, posix_msg, qt_msg;
    for (int i = 0; i < rounds; ++i) {
        posix_stop.push_back(posix_stop_ms(free_port()));
        double wakeups = 0;
        if (i < 8) {  // about one second each
            sliced_stop.push_back(qt_sliced_stop_ms(free_port(), 100, (i * 37) % 100, &wakeups));
            sliced_wakeups.push_back(wakeups);
        }
        loop_stop.push_back(qt_event_loop_stop_ms(free_port()));
        posix_msg.push_back(posix_message_ms(free_port()));
        qt_msg.push_back(qt_message_ms(free_port()));
    }
    print("stop, hand-written poll + stop pipe", figures(posix_stop), "ms");
    print("stop, Qt waitForNewConnection in 100 ms slices", figures(sliced_stop), "ms");
    print("idle wake-ups, Qt 100 ms slices (per second, one thread)", figures(sliced_wakeups),
          "/s");
    print("stop, Qt event loop on a QThread, quit()", figures(loop_stop), "ms");
    print("one message over loopback, hand-written", figures(posix_msg), "ms");
    print("one message over loopback, Qt blocking waits", figures(qt_msg), "ms");
    std::printf("Qt warnings with a QCoreApplication: %d\n", qt_warnings.load());
    return 0;
}
