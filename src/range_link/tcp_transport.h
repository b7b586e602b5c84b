#pragma once
// What the range link asks of Qt Network besides its listeners: one outgoing message with a
// time-out, and a stop signal that ends at once every wait of the link, on whichever thread it
// runs. Every wait is an event loop of the waiting thread, which a QCoreApplication must exist
// for (the station has its QApplication).

#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

class QEventLoop;

namespace halvik::net {

class NetworkError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};
// The peer actively refused the connection (nothing listens on its port).
class ConnectionRefused : public NetworkError {
  public:
    using NetworkError::NetworkError;
};

// The peer did not answer within the time-out (a host that is off, a firewall that drops).
class ConnectionTimedOut : public NetworkError {
  public:
    using NetworkError::NetworkError;
};

// Raised once to end every wait on it; cleared again before a restart. Thread-safe.
class StopSignal {
  public:
    StopSignal() = default;
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;
    void raise();
    void clear();
    bool raised() const;

    // While one lives, raising the signal quits loop (soon after it runs, if already raised).
    // Made on loop's thread, before loop runs; stop may be null.
    class Watch {
      public:
        Watch(const StopSignal* stop, QEventLoop& loop);
        ~Watch();
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;

      private:
        const StopSignal* stop_;
        QEventLoop* loop_;
    };

  private:
    mutable std::mutex mutex_;
    bool raised_ = false;
    mutable std::vector<QEventLoop*> loops_;
};

// Seconds as the whole milliseconds of a Qt timer, none below 0.
int milliseconds(double seconds);

// Throws NetworkError unless 0 <= port <= 65535.
void check_port(int port);

// Connects to address:port, sends all of text and closes. Throws ConnectionRefused,
// ConnectionTimedOut or NetworkError; every step gives up after timeout_s, or at once when stop is
// raised.
void send_text(const std::string& address, int port, const std::string& text, double timeout_s,
               const StopSignal* stop = nullptr);

}  // namespace halvik::net
