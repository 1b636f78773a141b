# Sourced by the scripts that run Emscripten: its own scripts need Debian's
# shared Node modules (acorn and friends), whichever node is first on the PATH.
acorn_dir=$(dpkg -L node-acorn | grep -m1 '/acorn/package.json$')
NODE_PATH="$(dirname "$(dirname "$acorn_dir")")${NODE_PATH:+:$NODE_PATH}"
export NODE_PATH
