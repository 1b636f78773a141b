#!/usr/bin/env bash
# The determinism check of other machines: skyhurlers-trace built for one of
# them replays the trace fixture, which must give every recorded hash, since
# network play mixes them all. `wasm`: WebAssembly with the page's compiler and
# compile flags (tools/emscripten-env.sh), linked -Oz like the page, run by
# node; `arm64`: a static arm64 build, run by qemu-user. The replays are driven
# by the release build's tests.
# (A second compiler on this machine is the ci-clang preset.)
#   tools/trace-gate.sh wasm|arm64
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
trace_only=(-DCMAKE_BUILD_TYPE=Release -DSKYHURLERS_TRACE_ONLY=ON -DSKYHURLERS_WERROR=ON)

case "${1:-}" in
wasm)
    source tools/emscripten-env.sh
    build=build/trace-wasm
    emcmake cmake -S . -B "$build" "${generator[@]}" "${trace_only[@]}" \
        -DCMAKE_CXX_FLAGS_RELEASE="$WEB_CXX_FLAGS" >/dev/null
    program=$build/app/skyhurlers-trace.js
    runner=node
    ;;
arm64)
    build=build/trace-arm64
    cmake -S . -B "$build" "${generator[@]}" "${trace_only[@]}" \
        -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR=aarch64 \
        -DCMAKE_C_COMPILER=aarch64-linux-gnu-gcc -DCMAKE_CXX_COMPILER=aarch64-linux-gnu-g++ \
        -DCMAKE_EXE_LINKER_FLAGS=-static >/dev/null
    program=$build/app/skyhurlers-trace
    runner=qemu-aarch64
    ;;
*)
    echo "usage: $0 wasm|arm64" >&2
    exit 2
    ;;
esac

runner_path=$(command -v "$runner") || {
    echo "$runner is missing: run tools/install-deps.sh test" >&2
    exit 1
}
cmake --build "$build" --target skyhurlers-trace -j "$jobs"
cmake --preset ci-release >/dev/null
cmake --build --preset ci-release --target test_app -j "$jobs"
SKYHURLERS_TRACE_RUNNER=$runner_path SKYHURLERS_TRACE_PROGRAM=$PWD/$program \
    ctest --preset ci-release --no-tests=error -R '^TraceFixture\.TheTraceProgramGivesTheSameTraces$'
