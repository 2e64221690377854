# Shared by the web scripts (sourced, not run): the settings Debian's
# emscripten 3.1.6 needs on this system.
# - Node 20 does not search Debian's node modules, where emscripten's acorn is.
# - This emscripten's output breaks on Node's global fetch (Node >= 18): its
#   own Node runs, and CMake's test programs, start Node without it.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
export EM_NODE_JS="${EM_NODE_JS:-$(command -v node)}"
export NODE_OPTIONS="--no-experimental-fetch${NODE_OPTIONS:+ $NODE_OPTIONS}"
# Debian's emscripten is run by the system's Python, not one a version
# manager puts first on PATH (whose shims cost a second per compiler call).
export EMSDK_PYTHON=${EMSDK_PYTHON:-/usr/bin/python3}
