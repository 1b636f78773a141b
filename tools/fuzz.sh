#!/usr/bin/env bash
# Fuzzes the whole game and the network message decoders: builds the libFuzzer
# targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer), seeds each with
# its corpus (the game's also with every regression input), and runs them for
# one budget of seconds, a tenth of it for the decoders. Any crash, hang (an input
# running longer than 10 s), leak or sanitizer report fails the run; its input
# is copied to fuzz/artifacts-new/ to be kept as a regression case.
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
    -h | --help) sed -n '2,10p' "$0"; exit 0 ;;
    *) echo "fuzz.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
    esac
done
case "$budget$jobs" in
*[!0-9]*) echo "fuzz.sh: --budget and --jobs take whole numbers" >&2; exit 2 ;;
esac

build=build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DSKYHURLERS_FUZZ=ON -DSKYHURLERS_TESTS=OFF -DSKYHURLERS_DESKTOP=OFF \
    -DSKYHURLERS_SANITIZE=address,undefined >/dev/null
cmake --build "$build" --target skyhurlers-fuzz skyhurlers-fuzz-net
fuzzer=$PWD/$build/fuzz/skyhurlers-fuzz
net_fuzzer=$PWD/$build/fuzz/skyhurlers-fuzz-net
net_budget=$(( budget >= 10 ? budget / 10 : 1 ))
game_budget=$(( budget > net_budget ? budget - net_budget : 1 ))

# The game reads rules.txt from the current directory: run where a copy lies.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp rules.txt "$work/"
mkdir "$work/corpus" "$work/net_corpus" "$work/artifacts"
cp fuzz/corpus/* "$work/corpus/"
cp fuzz/net_corpus/* "$work/net_corpus/"
find fuzz/regressions -maxdepth 1 -type f ! -name '.*' -exec cp {} "$work/corpus/" \;

# Room for several matches in one input; the longest inputs still play well
# within the timeout, since each stops after 20 minutes of game time.
options=(-timeout=10 -rss_limit_mb=2048 -max_len=1024
         -artifact_prefix="$work/artifacts/" -print_final_stats=1)
if [ "$jobs" -gt 1 ]; then
    # Parallel processes on one shared corpus; a fault stops only its own process.
    options+=(-fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
fi

status=0
fuzz_for() { # seconds, fuzzer, corpus folder
    echo "=== fuzzing $(basename "$2") for $1 s with $jobs job(s)"
    (cd "$work" && ASAN_OPTIONS=detect_leaks=1 "$2" -max_total_time="$1" "${options[@]}" "$3") \
        >>"$work/log" 2>&1 || status=$?
    grep -E '^#[0-9]+.*(DONE|cov:)' "$work/log" | tail -n 1 || true
    grep -E '^stat::' "$work/log" | tail -n 5 || true
}
fuzz_for "$game_budget" "$fuzzer" corpus
[ "$status" -ne 0 ] || fuzz_for "$net_budget" "$net_fuzzer" net_corpus

faults=$(find "$work/artifacts" -type f | wc -l)
if [ "$faults" -gt 0 ]; then
    mkdir -p fuzz/artifacts-new
    cp "$work/artifacts"/* fuzz/artifacts-new/
    grep -E 'ERROR|SUMMARY|runtime error|ran [0-9]+ ms without' "$work/log" | sort -u | head -n 20
    echo "fuzz.sh: $faults fault(s) found; inputs in fuzz/artifacts-new/" >&2
    exit 1
fi
if [ "$status" -ne 0 ]; then
    tail -n 30 "$work/log" >&2
    echo "fuzz.sh: the fuzzer ended with status $status" >&2
    exit 1
fi
echo "fuzz.sh: no fault found"
