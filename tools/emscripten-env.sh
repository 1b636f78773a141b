# Sourced by the scripts that run Emscripten: its own scripts need Debian's
# shared Node modules (acorn and friends), whichever node is first on the PATH.
# WEB_CXX_FLAGS is how the page's code is compiled, for tools/build-web.sh and
# the WebAssembly check of the traces (tools/trace-gate.sh) alike: for speed
# (about 1 KB more than at -Oz); the link keeps -Oz (platform/web), which keeps
# Asyncify's code small. Link-time optimisation drops and merges across files
# what the page never calls (about 5 KB less compressed).
WEB_CXX_FLAGS="-O3 -DNDEBUG -flto"
# grep reads the whole list: stopping at the first match would end dpkg with
# SIGPIPE, which pipefail turns into a silent failure of the sourcing script.
acorn_dir=$(dpkg -L node-acorn | grep '/acorn/package.json$')
acorn_dir=${acorn_dir%%$'\n'*}
NODE_PATH="$(dirname "$(dirname "$acorn_dir")")${NODE_PATH:+:$NODE_PATH}"
export NODE_PATH
