#!/bin/bash
# scripts/demo-range with two lanes, driven by a script of the officer's commands: both lanes
# call in, follow the phases and report shots their targets fired, the relay is ranked, and at
# the end nothing of the run is left (its namespaces and its processes). Skipped (77) without
# root or ip.
# Usage: demo_range_test.sh SOURCE_DIR BUILD_DIR
set -u
source_dir="$1"
build="$2"
if [ "$(id -u)" != 0 ] || ! command -v ip >/dev/null; then
    echo "SKIPPED: the demo range needs root and ip (iproute2) for its network namespaces"
    exit 77
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat >"$work/officer.txt" <<'EOF'
init 1
wait-idle 20
start-sighters
wait-idle 10
stop-sighters
wait-idle 10
start-match
wait-idle 10
wait 6
stop-match
wait-idle 20
results
EOF
output="$(DEMO_RANGE_SCRIPT="$work/officer.txt" DEMO_RANGE_DATA="$work/data" \
    timeout 100 "$source_dir/scripts/demo-range" "$build" 2 1 2>&1)"
status=$?
fail() {
    echo "FAILED: $1"
    echo "$output"
    exit 1
}
[ "$status" = 0 ] || fail "demo-range ended with $status"
for lane in 1 2; do
    grep -q "^lane $lane called in from 10.251.0.10$lane" <<<"$output" || fail "lane $lane did not call in"
    grep -q "^lane $lane status ip_match$" <<<"$output" || fail "lane $lane did not start the match"
    grep -q "^lane $lane shot 1:" <<<"$output" || fail "lane $lane reported no shot"
    grep -Eq "^[12]\. lane $lane Shooter $lane: [0-9.]+, [0-9]+ inner tens, [1-9][0-9]* shots" \
        <<<"$output" || fail "lane $lane is not ranked with its shots"
done
prefix="$(sed -n 's/^demo-range: namespaces \(.*\)\*$/\1/p' <<<"$output")"
[ -n "$prefix" ] || fail "the demo did not name its namespaces"
if ip netns list | grep -q "^$prefix"; then fail "namespaces $prefix* are left"; fi
if pgrep -f "$work/data" >/dev/null; then fail "processes of the run are left"; fi
echo "demo range of two lanes: match, shots, ranking, nothing left"
