/*
 * Builds a small network out of Linux network namespaces by running the ip command: one namespace
 * with a bridge for the master and one per lane, each joined to the bridge by a veth pair. The
 * constructor first clears what dead runs left behind, then makes the master's namespace and lets
 * build add the rest. Each namespace is entered in made_ as soon as it exists, so remove_all can
 * undo a half-finished build as well as a complete one. The owner's pid is part of every namespace
 * name, which is how a later run tells stale ones from those in use. ThreadInNamespace moves the
 * calling thread into a namespace for the object's lifetime.
 */
#include "support/range_namespaces.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

extern char** environ;

namespace halvik::testing {
namespace {

// When ok is false, output holds the reason: the error text of ip itself or of the system call
// that failed.
struct IpResult {
    bool ok = false;
    std::string output;  // standard output and error together
};

// Looks in fixed places and ignores PATH; an empty result means there is no ip command.
std::string ip_executable() {
    for (const char* path : {"/usr/sbin/ip", "/sbin/ip", "/usr/bin/ip", "/bin/ip"}) {
        if (::access(path, X_OK) == 0) return path;
    }
    return {};
}

// Starts ip directly, without a shell, so arguments need no quoting.
IpResult run_ip(const std::vector<std::string>& args) {
    const std::string exe = ip_executable();
    if (exe.empty()) return {false, "no ip command"};
    std::vector<std::string> texts{exe};
    texts.insert(texts.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& t : texts) argv.push_back(t.data());
    argv.push_back(nullptr);

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return {false, std::strerror(errno)};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    IpResult result;
    std::array<char, 4096> buffer{};
    // read returns 0 only when every write end is closed, which is why the parent closes its own
    // first. Reading before waitpid keeps ip from blocking on a full pipe, and after a failed
    // spawn the loop ends at once.
    for (ssize_t n; (n = ::read(fds[0], buffer.data(), buffer.size())) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        result.output.append(buffer.data(), static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (error != 0) return {false, std::strerror(error)};
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

std::string joined(const std::vector<std::string>& args) {
    std::string text = "ip";
    for (const auto& a : args) text += " " + a;
    return text;
}

// For steps that have to succeed. The exception carries ip's own message, which the constructor
// searches for signs of a refusal.
void must(const std::vector<std::string>& args) {
    const IpResult result = run_ip(args);
    if (!result.ok) throw std::runtime_error(joined(args) + ": " + result.output);
}

// "ip netns list" may print an id after the name, so only the first word of a line counts; blank
// lines give nothing.
std::vector<std::string> first_words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string word;
        if (fields >> word) words.push_back(word);
    }
    return words;
}

// Ends whatever still runs in the namespace: only the test's own children can be there.
void kill_inside(const std::string& netns) {
    const IpResult pids = run_ip({"netns", "pids", netns});
    for (const auto& word : first_words(pids.output)) {
        const int pid = std::atoi(word.c_str());
        // atoi gives 0 for a word that is not a number, such as the start of an error message. The
        // check matters because kill with 0 would signal the test's own process group.
        if (pid > 0) ::kill(pid, SIGKILL);
    }
}

// The link names inside the namespaces: the master's bridge, its port for each lane, and the
// lane's end of the pair.
constexpr const char* kBridge = "br0";
constexpr const char* kBridgePortPrefix = "lane";
constexpr const char* kLaneSide = "eth0";

// Processes go first, since one still inside would keep the namespace alive after its name is
// gone. A failed delete is ignored, so the cleanup carries on with the next one.
void delete_netns(const std::string& netns) {
    kill_inside(netns);
    run_ip({"netns", "delete", netns});
}

// The pid in "halvik-range-<pid>-...", 0 when the name is not of that form.
int owner_pid(const std::string& name) {
    const std::string prefix = RangeNamespaces::kPrefix;
    if (name.rfind(prefix, 0) != 0) return 0;
    // atoi stops at the dash: "1234-lane2" after the prefix gives 1234.
    return std::atoi(name.c_str() + prefix.size());
}

}  // namespace

std::vector<std::string> netns_names() {
    return first_words(run_ip({"netns", "list"}).output);
}

std::vector<std::string> own_link_names() {
    std::vector<std::string> names;
    std::istringstream lines(run_ip({"-o", "link", "show"}).output);
    std::string line;
    while (std::getline(lines, line)) {
        // "3: name@peer: <...>": the name between the first ": " and the next ":" or "@".
        const auto start = line.find(": ");
        if (start == std::string::npos) continue;
        const auto end = line.find_first_of(":@", start + 2);
        // In "2: lane1@if2: <...>" start is 1 and end is 8, so 5 characters from position 3 give
        // "lane1".
        names.push_back(line.substr(start + 2, end - start - 2));
    }
    return names;
}

// Judges by name alone; anything that begins with the port prefix matches, whatever follows it.
bool RangeNamespaces::is_harness_link(const std::string& name) {
    return name == kBridge || name == kLaneSide || name.rfind(kBridgePortPrefix, 0) == 0;
}

int RangeNamespaces::remove_stale() {
    int removed = 0;
    for (const auto& name : netns_names()) {
        const int pid = owner_pid(name);
        // Namespaces of this process are kept, because another RangeNamespaces object in the same
        // run may be using them.
        if (pid <= 0 || pid == ::getpid()) continue;
        // Signal 0 only asks whether the process exists. ESRCH alone proves that it has gone; a
        // refusal for lack of permission means it is alive.
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;  // its run is still going
        delete_netns(name);
        ++removed;
    }
    return removed;
}

RangeNamespaces::RangeNamespaces(int lanes) {
    if (::geteuid() != 0) {
        throw NamespacesUnavailable("not root (uid " + std::to_string(::geteuid()) +
                                    "): network namespaces need root");
    }
    if (ip_executable().empty()) {
        throw NamespacesUnavailable("no ip command (iproute2) in /usr/sbin, /sbin, /usr/bin");
    }
    if (lanes < 1 || lanes > 150) throw std::invalid_argument("1 to 150 lanes");
    remove_stale();
    const int pid = ::getpid();
    run_prefix_ = std::string(kPrefix) + std::to_string(pid) + "-";
    // The two low bytes of the pid choose the network: pid 4660 is 0x1234, which gives
    // "10.18.52.". Higher bits are dropped.
    network_ = "10." + std::to_string((pid >> 8) & 0xff) + "." + std::to_string(pid & 0xff) + ".";
    master_netns_ = run_prefix_ + "master";
    // The first step tells whether namespaces can be made at all (CAP_NET_ADMIN, a container
    // that refuses unshare, no /run/netns).
    const IpResult first = run_ip({"netns", "add", master_netns_});
    if (!first.ok) {
        throw NamespacesUnavailable("ip netns add " + master_netns_ + " refused: " + first.output);
    }
    made_.push_back(master_netns_);
    try {
        build(lanes);
    } catch (const std::runtime_error& e) {
        // The destructor does not run for an object whose constructor throws, so the namespaces
        // made so far are removed here.
        remove_all();
        // Without CAP_NET_ADMIN a namespace can be made but not configured; a kernel without
        // bridges or veth pairs refuses the link type.
        const std::string what = e.what();
        for (const char* refusal : {"Operation not permitted", "not supported", "Unknown device"}) {
            if (what.find(refusal) != std::string::npos) throw NamespacesUnavailable(what);
        }
        throw;
    }
}

RangeNamespaces::~RangeNamespaces() {
    remove_all();
}

std::string RangeNamespaces::host(int number) const {
    return network_ + std::to_string(number);
}

void RangeNamespaces::build(int lanes) {
    const std::string& m = master_netns_;
    // In a new namespace even the loopback link starts out down.
    must({"-n", m, "link", "set", "lo", "up"});
    must({"-n", m, "link", "add", kBridge, "type", "bridge"});
    // "brd +" makes ip derive the broadcast address from the prefix, which for a /24 ends in 255.
    must({"-n", m, "addr", "add", master_address() + "/24", "brd", "+", "dev", kBridge});
    must({"-n", m, "link", "set", kBridge, "up"});
    for (int lane = 1; lane <= lanes; ++lane) {
        const std::string netns = run_prefix_ + "lane" + std::to_string(lane);
        const std::string port = kBridgePortPrefix + std::to_string(lane);
        must({"netns", "add", netns});
        // Recorded before any link is made, so a failure in the steps below still gets this
        // namespace deleted.
        made_.push_back(netns);
        lane_netns_.push_back(netns);
        // The peer is created directly inside the lane's namespace, so every lane can use the same
        // name for its end without a clash.
        must({"-n", m, "link", "add", port, "type", "veth", "peer", "name", kLaneSide, "netns",
              netns});
        must({"-n", m, "link", "set", port, "master", kBridge});
        must({"-n", m, "link", "set", port, "up"});
        must({"-n", netns, "link", "set", "lo", "up"});
        must(
            {"-n", netns, "addr", "add", lane_address(lane) + "/24", "brd", "+", "dev", kLaneSide});
        must({"-n", netns, "link", "set", kLaneSide, "up"});
    }
}

void RangeNamespaces::remove_all() {
    // A lane's namespace takes its veth pair with it; the master's takes the bridge.
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) delete_netns(*it);
    made_.clear();
}

ThreadInNamespace::ThreadInNamespace(const std::string& netns) {
    // setns moves just the calling thread, so the way back is that thread's own entry; /proc/self
    // would name the main thread's namespace.
    own_ = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const std::string path = "/run/netns/" + netns;
    const int target = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool entered = own_ >= 0 && target >= 0 && ::setns(target, CLONE_NEWNET) == 0;
    // Saved before the closes, which could change errno.
    const int error = errno;
    if (target >= 0) ::close(target);
    if (!entered) {
        if (own_ >= 0) ::close(own_);
        throw std::runtime_error("cannot enter " + path + ": " + std::strerror(error));
    }
}

// Has to run on the thread that made the object, since it is the current thread that is moved
// back.
ThreadInNamespace::~ThreadInNamespace() {
    ::setns(own_, CLONE_NEWNET);
    ::close(own_);
}

}  // namespace halvik::testing
