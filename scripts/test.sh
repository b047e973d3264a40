#!/usr/bin/env bash
# Builds and runs every test (Debug, AddressSanitizer + UndefinedBehaviorSanitizer), again with
# clang, then the threaded components under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# ccache shares results between clones in different folders.
export CCACHE_BASEDIR="$(cd .. && pwd)" CCACHE_NOHASHDIR=1
jobs=$(nproc)
cmake --preset test
cmake --build --preset test -j "$jobs"
ctest --preset test -j "$jobs"

# clang builds everything too (no sanitizers) and runs the suite.
cmake --preset clang
cmake --build --preset clang -j "$jobs"
ctest --preset clang -j "$jobs"

# The threaded components again under ThreadSanitizer.
threaded="ThreadTest StringManagerTest LogTest StringTest MathTest FileTest FileManagerTest ProgressDataTest ResourceTest"
cmake --preset tsan
cmake --build --preset tsan -j "$jobs" --target $threaded
ctest --preset tsan -j "$jobs" -R "^($(echo $threaded | tr ' ' '|'))\$"
