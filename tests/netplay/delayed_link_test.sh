#!/usr/bin/env bash
# A whole match over a slow link: two network namespaces that this test makes,
# joined by a VDE hub and a wirefilter that delays each direction 50 ms ± 10 ms
# (a round trip of 100 ms with 20 ms of jitter). The server runs in one, a room's
# creator and two headless players in the other; the players' traces and end
# pictures must be the plain harness's for the keys the seat rule let through (both
# players type every key), with no desync and no
# lost key. Skipped (status 77) where namespaces cannot be made.
# Usage: delayed_link_test.sh SKYHURLERS_HEADLESS SKYHURLERS_SERVER RULES_FILE
set -euo pipefail
harness=$(realpath "$1")
server=$(realpath "$2")
rules=$(realpath "$3")
work=$(mktemp -d)
tag=sky$$
ns_server=${tag}s
ns_clients=${tag}c
server_address=10.77.$(($$ % 200 + 1)).1
client_address=${server_address%.1}.2
pids=()
groups=()

cleanup() {
    for pid in "${pids[@]+"${pids[@]}"}"; do kill "$pid" 2>/dev/null || true; done
    for group in "${groups[@]+"${groups[@]}"}"; do kill -- "-$group" 2>/dev/null || true; done
    [ -f "$work/switch.pid" ] && kill "$(cat "$work/switch.pid")" 2>/dev/null || true
    ip netns del "$ns_server" 2>/dev/null || true
    ip netns del "$ns_clients" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

if [ "$(id -u)" != 0 ] || ! command -v vde_switch >/dev/null || ! command -v wirefilter >/dev/null ||
    ! ip netns add "$ns_server" 2>/dev/null; then
    echo "SKIP: needs root, network namespaces, vde_switch and wirefilter"
    exit 77
fi
ip netns add "$ns_clients"
ip -n "$ns_server" tuntap add dev tapa mode tap
ip -n "$ns_clients" tuntap add dev tapb mode tap
for ns in "$ns_server" "$ns_clients"; do ip -n "$ns" link set lo up; done
ip -n "$ns_server" addr add "$server_address/24" dev tapa
ip -n "$ns_clients" addr add "$client_address/24" dev tapb
ip -n "$ns_server" link set tapa up
ip -n "$ns_clients" link set tapb up

ip netns exec "$ns_server" vde_switch --daemon --hub --tap tapa --sock "$work/hub" \
    --pidfile "$work/switch.pid" </dev/null >"$work/switch.log" 2>&1
setsid -f ip netns exec "$ns_clients" sh -c \
    'echo $$ >"$1/filter.pid"; sleep infinity | wirefilter -v "$1/hub:tap://tapb" -d 50+10' \
    sh "$work" </dev/null >"$work/filter.log" 2>&1
for _ in $(seq 100); do [ -s "$work/filter.pid" ] && break; sleep 0.05; done
groups+=("$(cat "$work/filter.pid")")

ip netns exec "$ns_server" "$server" --port 8080 --bind "$server_address" >"$work/server.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q listening "$work/server.out" && break; sleep 0.05; done

# A TCP connect through the link takes one round trip; the first also waits for ARP.
connects=()
for _ in $(seq 8); do
    begun=$(date +%s%N)
    ip netns exec "$ns_clients" timeout 5 bash -c "exec 3<>/dev/tcp/$server_address/8080" ||
        fail "no route through the delayed link"
    connects+=($((($(date +%s%N) - begun) / 1000000)))
done
echo "TCP connects through the link: ${connects[*]} ms"

cd "$work"
cp "$rules" rules.txt
keys='xnAda\rBob\r 99\r0\r0\r1\r 0\r0\r  n'
count=27
ip netns exec "$ns_clients" "$harness" --create "$server_address:8080" --stop-after $count \
    >creator.out 2>creator.err &
pids+=($!)
for _ in $(seq 200); do grep -q '^room ' creator.out && break; sleep 0.05; done
read -r _ join _ clock <creator.out || fail "no room: $(cat creator.err)"

started=$(date +%s%N)
ip netns exec "$ns_clients" "$harness" --join "$server_address:8080" "$join" --keys "$keys" \
    --share 0/2 --screenshot left.png --trace left.trace 2>left.err &
left=$!
ip netns exec "$ns_clients" "$harness" --join "$server_address:8080" "$join" --keys "$keys" \
    --share 1/2 --screenshot right.png --trace right.trace 2>right.err &
right=$!
wait "$left" || fail "the left player ended badly: $(cat left.err)"
wait "$right" || fail "the right player ended badly: $(cat right.err)"
echo "the match took $((($(date +%s%N) - started) / 1000000)) ms over the link"

# Both players typed at every prompt: the plain harness plays the keys the
# seat rule let through, as the left player's trace shows them taken.
taken=$(sed -n 's/^getch \([0-9]*\)$/\1/p' left.trace | while read -r code; do printf '\\x%02x' "$code"; done)
[ -n "$taken" ] || fail "the left player took no key"
"$harness" --keys "$taken" --time "$clock" --screenshot plain.png --trace plain.trace
for side in left right; do
    cmp -s "$side.trace" plain.trace || fail "the $side player's trace differs from the plain harness's"
    cmp -s "$side.png" plain.png || fail "the $side player's end picture differs"
done
echo "PASS: a whole match over a 100 ms round trip with jitter, in step on both sides"
