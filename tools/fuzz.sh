#!/usr/bin/env bash
# Fuzzes the whole game (also with the computer at the keyboard), the match
# file reader, the network message decoders, the room server's HTTP request
# reader, its WebSocket frame reader and whole simulated rooms (the client
# session, the sequencer and the seat rule): builds the libFuzzer targets
# (clang, AddressSanitizer, UndefinedBehaviorSanitizer), seeds each with its
# corpus and every regression input, and runs them within one budget of
# seconds (the reader and the computer get a sixth of it each, the decoders,
# the request reader, the frame reader and the rooms a twentieth each). Any
# crash, hang (an input running longer than 10 s), leak or sanitizer report
# fails the run; its input is copied to
# fuzz/artifacts-new/ to be kept as a regression case.
#
#   tools/fuzz.sh                          the budgeted run of the test command (60 s)
#   tools/fuzz.sh --budget 600 --jobs 4    a longer run, four processes in parallel
set -euo pipefail
cd "$(dirname "$0")/.."

budget=60
jobs=1
while [ $# -gt 0 ]; do
    case "$1" in
    --budget) budget=${2:?--budget needs a number of seconds}; shift 2 ;;
    --jobs) jobs=${2:?--jobs needs a number}; shift 2 ;;
    -h | --help) sed -n '2,14p' "$0"; exit 0 ;;
    *) echo "fuzz.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
    esac
done
case "$budget$jobs" in
*[!0-9]*) echo "fuzz.sh: --budget and --jobs take whole numbers" >&2; exit 2 ;;
esac
reader_budget=$(( budget / 6 > 0 ? budget / 6 : 1 ))
net_budget=$(( budget / 20 > 0 ? budget / 20 : 1 ))
http_budget=$net_budget
frames_budget=$net_budget
rooms_budget=$net_budget
computer_budget=$reader_budget
rest=$(( budget - reader_budget - net_budget - http_budget - frames_budget - rooms_budget - computer_budget ))
game_budget=$(( rest > 0 ? rest : 1 ))

build=build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DSKYHURLERS_FUZZ=ON -DSKYHURLERS_TESTS=OFF -DSKYHURLERS_DESKTOP=OFF \
    -DSKYHURLERS_SANITIZE=address,undefined >/dev/null
cmake --build "$build" --target skyhurlers-fuzz skyhurlers-fuzz-match skyhurlers-fuzz-net \
    skyhurlers-fuzz-computer skyhurlers-fuzz-http skyhurlers-fuzz-frames skyhurlers-fuzz-rooms

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The game reads rules.txt from the current directory: run where a copy lies.
cp rules.txt "$work/"

# fuzz_target NAME BINARY SECONDS MAX_LEN SEED_DIR...: one fuzzer's run; its
# faults are kept in $work/artifacts.
fuzz_target() {
    local name=$1 binary=$PWD/$build/fuzz/$2 seconds=$3 max_len=$4
    shift 4
    local corpus=$work/corpus-$name
    mkdir -p "$corpus" "$work/artifacts"
    for seeds in "$@"; do
        find "$seeds" -maxdepth 1 -type f ! -name '.*' -exec cp {} "$corpus/" \;
    done
    local options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048
                   -max_len="$max_len" -artifact_prefix="$work/artifacts/$name-"
                   -print_final_stats=1)
    if [ "$jobs" -gt 1 ]; then
        # Parallel processes on one shared corpus; a fault stops only its own process.
        options+=(-fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
    fi
    echo "=== fuzzing the $name for $seconds s with $jobs job(s)"
    local status=0
    (cd "$work" && ASAN_OPTIONS=detect_leaks=1 "$binary" "${options[@]}" "$corpus") \
        >"$work/log-$name" 2>&1 || status=$?
    grep -E '^#[0-9]+.*(DONE|cov:)' "$work/log-$name" | tail -n 1 || true
    grep -E '^stat::' "$work/log-$name" || true
    if [ "$status" -ne 0 ] && [ -z "$(ls -A "$work/artifacts")" ]; then
        tail -n 30 "$work/log-$name" >&2
        echo "fuzz.sh: the $name fuzzer ended with status $status" >&2
        return 1
    fi
}

# Room for several matches in one game input; the longest inputs still play
# well within the timeout, since each stops after 20 minutes of game time.
failed=0
fuzz_target game skyhurlers-fuzz "$game_budget" 1024 fuzz/corpus fuzz/regressions || failed=1
fuzz_target computer-game skyhurlers-fuzz-computer "$computer_budget" 1024 \
    fuzz/computer_corpus || failed=1
fuzz_target match-reader skyhurlers-fuzz-match "$reader_budget" 4096 \
    fuzz/match_corpus fuzz/match_regressions || failed=1
fuzz_target net-decoders skyhurlers-fuzz-net "$net_budget" 1024 fuzz/net_corpus || failed=1
fuzz_target http-requests skyhurlers-fuzz-http "$http_budget" 16384 fuzz/http_corpus || failed=1
fuzz_target frames skyhurlers-fuzz-frames "$frames_budget" 1024 fuzz/frames_corpus || failed=1
fuzz_target rooms skyhurlers-fuzz-rooms "$rooms_budget" 4096 fuzz/room_corpus || failed=1

faults=$(find "$work/artifacts" -type f | wc -l)
if [ "$faults" -gt 0 ]; then
    mkdir -p fuzz/artifacts-new
    cp "$work/artifacts"/* fuzz/artifacts-new/
    cat "$work"/log-* | grep -E 'ERROR|SUMMARY|runtime error|ran [0-9]+ ms without|a refusal|an accepted' |
        sort -u | head -n 20
    echo "fuzz.sh: $faults fault(s) found; inputs in fuzz/artifacts-new/" >&2
    exit 1
fi
[ "$failed" -eq 0 ] || exit 1
echo "fuzz.sh: no fault found"
