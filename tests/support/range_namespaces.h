#pragma once
// A range on one machine: a master's network namespace holding a bridge with the master's
// address on it, and one namespace per lane joined to the bridge by a veth pair, all in a
// private /24 (10.<a>.<b>.0/24 from the test's pid) that exists only inside them; loopback is
// up everywhere and broadcasts to the /24 reach every lane. Nothing is added to the test's own
// namespace. The names carry the test's pid, so parallel runs cannot collide, and whatever a
// killed earlier run left (its pid gone) is removed at the start. Needs root and `ip`.

#include <stdexcept>
#include <string>
#include <vector>

namespace halvik::testing {

// Why the machine cannot build the namespaces: not root, no `ip`, the kernel or the container
// refused. A test skips with this text.
class NamespacesUnavailable : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class RangeNamespaces {
  public:
    static constexpr const char* kPrefix = "halvik-range-";

    // Throws NamespacesUnavailable when the machine refuses (after removing what it made),
    // std::runtime_error when a step fails otherwise.
    explicit RangeNamespaces(int lanes);
    ~RangeNamespaces();
    RangeNamespaces(const RangeNamespaces&) = delete;
    RangeNamespaces& operator=(const RangeNamespaces&) = delete;

    int lanes() const { return static_cast<int>(lane_netns_.size()); }
    const std::string& master_netns() const { return master_netns_; }
    const std::string& lane_netns(int lane) const { return lane_netns_.at(lane - 1); }
    std::string master_address() const { return host(1); }
    std::string lane_address(int lane) const { return host(100 + lane); }
    std::string broadcast_address() const { return host(255); }
    // The start of every namespace name of this run.
    const std::string& run_prefix() const { return run_prefix_; }

    // Whether a link name is one the harness gives (inside its namespaces only).
    static bool is_harness_link(const std::string& name);

    // Removes the namespaces of earlier runs whose process is gone (and what still runs in
    // them); returns how many.
    static int remove_stale();

  private:
    std::string host(int number) const;
    void build(int lanes);
    void remove_all();

    std::string run_prefix_;
    std::string network_;  // "10.a.b."
    std::string master_netns_;
    std::vector<std::string> lane_netns_;
    std::vector<std::string> made_;  // namespaces created so far, removed in reverse
};

// The names `ip netns list` shows, and the links of the test's own namespace.
std::vector<std::string> netns_names();
std::vector<std::string> own_link_names();

// Moves the calling thread into a namespace for the guard's life: sockets made meanwhile
// belong to that namespace and stay there. Throws std::runtime_error when it cannot.
class ThreadInNamespace {
  public:
    explicit ThreadInNamespace(const std::string& netns);
    ~ThreadInNamespace();
    ThreadInNamespace(const ThreadInNamespace&) = delete;
    ThreadInNamespace& operator=(const ThreadInNamespace&) = delete;

  private:
    int own_ = -1;
};

}  // namespace halvik::testing
