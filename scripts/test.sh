#!/usr/bin/env bash
# Builds and runs every test (Debug, AddressSanitizer + UndefinedBehaviorSanitizer), then the
# threaded components again under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# ccache shares results between clones in different folders.
export CCACHE_BASEDIR="$(cd .. && pwd)" CCACHE_NOHASHDIR=1
jobs=$(nproc)
cmake --preset test
cmake --build --preset test -j "$jobs"
ctest --preset test -j "$jobs"

# The threaded components again under ThreadSanitizer.
threaded="ThreadTest StringManagerTest LogTest StringTest MathTest FileTest FileManagerTest ProgressDataTest ResourceTest"
cmake --preset tsan
cmake --build --preset tsan -j "$jobs" --target $threaded
ctest --preset tsan -j "$jobs" -R "^($(echo $threaded | tr ' ' '|'))\$"
