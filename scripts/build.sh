#!/usr/bin/env bash
# Builds in Release what it plays (engine, player program, tools, the demo game's pack with its
# scene), then plays the demo game for a few seconds, drawn through OpenGL (Mesa without a GPU).
# Tests, benchmarks and fuzz runners are built by scripts/test.sh. Jobs: CMAKE_BUILD_PARALLEL_LEVEL,
# else one per core.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export CCACHE_BASEDIR="$(cd .. && pwd)" CCACHE_NOHASHDIR=1
cmake --preset release
cmake --build --preset release -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target VelmoProducts
echo "Built the engine, the player program and the tools in build/release."

pack=build/release/demo/Demo.zvk
if [ ! -f "$pack" ]; then
  echo "No demo pack in this tree: nothing to play."
  exit 0
fi
echo "Playing $pack for 10 s: arrows or WASD walk, the mouse turns, Space or the button drops a box,"
echo "Escape quits (set VLM_GFX_NULL=1 on a machine without OpenGL)."
status=0
timeout --signal=TERM --kill-after=20 10 build/release/VLMEngine -f=0 "$pack" || status=$?
# 124: the time ran out and the player ended cleanly on SIGTERM.
if [ "$status" -ne 0 ] && [ "$status" -ne 124 ]; then
  echo "The player ended with status $status." >&2
  exit "$status"
fi
