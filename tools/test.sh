#!/usr/bin/env bash
# Installs what is missing, builds every configuration and runs every test:
# the formatting check, the release build (warnings as errors) with the desktop
# tests under Xvfb, the sanitizer build, the trace fixture on Clang, on
# WebAssembly under node and on arm64 under qemu-user, the fuzzer for a fixed
# budget and the browser build in Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh test

jobs=$(nproc)
failed=()
passed=()

suite() {
    local name=$1
    shift
    echo "=== $name"
    local status=0
    "$@" || status=$?
    if [ "$status" -eq 0 ]; then
        passed+=("$name")
    else
        echo "=== $name: exit status $status"
        failed+=("$name")
    fi
}

ctest_preset() {
    cmake --preset "$1" >/dev/null &&
        cmake --build --preset "$1" -j "$jobs" &&
        ctest --preset "$1" -j "$jobs"
}

formatting() {
    git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
}

suite "formatting" formatting
suite "release build and tests" ctest_preset ci-release
suite "sanitizer build and tests" ctest_preset ci-sanitize
suite "trace fixture, Clang build" ctest_preset ci-clang
suite "trace fixture, WebAssembly under node" tools/trace-gate.sh wasm
suite "trace fixture, arm64 under qemu-user" tools/trace-gate.sh arm64
if [ -x tools/fuzz.sh ]; then
    suite "fuzzer (budgeted run)" tools/fuzz.sh --budget "${FUZZ_SECONDS:-60}"
fi
if [ -x tests/web/run.sh ]; then
    suite "browser tests" tests/web/run.sh build/ci-release/app/skyhurlers-headless
fi

echo
for name in "${passed[@]}"; do echo "passed: $name"; done
for name in "${failed[@]+"${failed[@]}"}"; do echo "FAILED: $name"; done
echo "suites: ${#passed[@]} passed, ${#failed[@]} failed"
[ ${#failed[@]} -eq 0 ]
