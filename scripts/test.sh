#!/usr/bin/env bash
# Builds and runs every test: the main configuration (clang, Debug, AddressSanitizer +
# UndefinedBehaviorSanitizer) builds everything; then a short seeded run of each fuzz target
# (libFuzzer), the threaded components under ThreadSanitizer, the whole suite, and last each
# benchmark once, briefly, for its own checks.
set -euo pipefail
cd "$(dirname "$0")/.."
# Layers depend one way: a file that includes a header of a layer above its own fails at once.
bash scripts/check-layers.sh
bash scripts/install-deps.sh
# ccache shares results between clones in different folders.
export CCACHE_BASEDIR="$(cd .. && pwd)" CCACHE_NOHASHDIR=1
# Jobs (builds, test runs, fuzz targets side by side): CMAKE_BUILD_PARALLEL_LEVEL, else one per core.
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
# How long each stage took, so that the CI budget can be watched
stage_start=$SECONDS
stage_done() { echo "stage $1: $((SECONDS - stage_start)) s"; stage_start=$SECONDS; }
# Test cases that skipped themselves in a stage's last ctest run (a missing driver, window system or
# tool); CI sets every VELMO_REQUIRE_* variable but the camera's (it has none): the real-camera case
# is the one skip expected
skipped() {
  echo "stage $1: $(grep -ho '^\[  SKIPPED \] [0-9]* test' "build/$1/Testing/Temporary/LastTest.log" 2>/dev/null |
    awk '{ n += $4 } END { print n + 0 }') skipped tests"
}

# The main configuration (clang, ASan + UBSan) builds everything once: the test programs, the tools,
# the benchmarks (run once, briefly, at the end) and the fuzz targets, whose engine code it
# instruments for libFuzzer.
cmake --preset test
cmake --build --preset test -j "$jobs"
stage_done build

# The seeds of a fuzz target: typed ones (fuzz/corpus/<name>) and ones made at build time
# (build/test/fuzz-seeds/<name>), where the target has them.
seed_dirs() {
  [ -d "fuzz/corpus/$1" ] && echo "fuzz/corpus/$1"
  [ -d "build/test/fuzz-seeds/$1" ] && echo "build/test/fuzz-seeds/$1"
  return 0
}
export -f seed_dirs
targets=(build/test/*Fuzz)
mkdir -p build/test/fuzz-logs

# First every kept corpus is replayed whole, one target per core (a regression check of seconds):
# a crash, leak or time-out (30 s) on a kept input fails the stage before any fuzzing.
replay_one() {
  local name
  name=$(basename "$1")
  if ! "$1" -runs=0 -timeout=30 $(seed_dirs "$name") > "build/test/fuzz-logs/$name.replay.log" 2>&1; then
    tail -n 40 "build/test/fuzz-logs/$name.replay.log"
    echo "corpus replay of $name failed"
    return 1
  fi
}
export -f replay_one
if ! printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'replay_one "$1"' _ {}; then
  echo "corpus replay failed"
  exit 1
fi
stage_done fuzz-replay

# Then each fuzz target starts from its seeds; new inputs go to a scratch folder. The targets run
# side by side, one per core, each for at most FUZZ_SECONDS: by default the stage gets about two
# minutes whatever the number of targets and cores, so each target runs between 2 and 10 seconds.
fuzz_seconds=${FUZZ_SECONDS:-$(( 120 * jobs / ${#targets[@]} ))}
[ -n "${FUZZ_SECONDS:-}" ] || fuzz_seconds=$(( fuzz_seconds < 2 ? 2 : fuzz_seconds > 10 ? 10 : fuzz_seconds ))
export fuzz_seconds
fuzz_one() {
  local target=$1 name scratch
  name=$(basename "$target")
  scratch=$(mktemp -d)
  if ! "$target" -seed=1 -runs=50000 -max_total_time="$fuzz_seconds" "$scratch" $(seed_dirs "$name") \
      > "build/test/fuzz-logs/$name.log" 2>&1; then
    rm -rf "$scratch"
    tail -n 40 "build/test/fuzz-logs/$name.log"
    echo "fuzz target $name failed"
    return 1
  fi
  rm -rf "$scratch"
  echo "fuzz $name: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "build/test/fuzz-logs/$name.log")"
}
export -f fuzz_one
echo "fuzz: ${#targets[@]} targets, $fuzz_seconds s each, $jobs at a time"
if ! printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'fuzz_one "$1"' _ {}; then
  echo "fuzzing failed"
  exit 1
fi
stage_done fuzz

# The threaded components under ThreadSanitizer.
threaded="ThreadTest ImageUtilsJPGDecompressorTest GFXTextureFileLoadersTest MemoryTest StringManagerTest LogTest StringTest MathTest FileTest FileManagerTest ProgressDataTest ResourceTest GFXParticleSystemUpdaterTest SceneSectorVisibilityTest SceneOceanTest"
threaded="$threaded MOVPlayerThreadTest"
threaded="$threaded SNDDeviceMovieThreadTest"
threaded="$threaded WiimoteThreadTest WiimoteReaderTest"
threaded="$threaded SNDSoundThreadTest SNDSoundTest SNDDeviceOggTest"
threaded="$threaded SNDConverterThreadTest"
threaded="$threaded SNDDeviceCaptureThreadTest SNDDeviceCaptureTest"
threaded="$threaded VIDDeviceThreadTest VIDDeviceTest"
threaded="$threaded AIScriptAPI_SceneLookTest"
threaded="$threaded AIScriptAPI_SceneRayTest"
threaded="$threaded AIScriptAPI_SfxTest"
threaded="$threaded HTTPRequestTest Socks4ExchangeTest LoopbackHttpServerTest"
threaded="$threaded CacheFileEntryTest"
threaded="$threaded HTTPRequestTransferTest"
threaded="$threaded HTTPConnectionManagerTest NetworkManagerTest"
threaded="$threaded ClientEnvironmentServerTest"
threaded="$threaded ZVBINRequestTest"
threaded="$threaded CacheDownloadTest"
threaded="$threaded ClientEnvironmentRelayTest"
threaded="$threaded TerrainStreamingTest ScenePreloadingTest"
threaded="$threaded ZVBINConnectionManagerScanTest ZVBINConnectionManagerServerTest"
threaded="$threaded ZVBINConnectionManagerTest ZVBINRelayLimitsTest ZVBINUserLimitTest"
threaded="$threaded ZVBINVoiceTest ZVBINRequestSendTest"
threaded="$threaded WakeEvent_PosixTest LoopbackGuardTest"
cmake --preset tsan
cmake --build --preset tsan -j "$jobs" --target $threaded
ctest --preset tsan -j "$jobs" -R "^($(echo $threaded | tr ' ' '|'))(\\..+)?\$"
skipped tsan
stage_done tsan

# The suite builds with clang (about three times faster to compile its test programs); the whole
# suite built with g++ runs on request: VELMO_GCC_SUITE=1.
if [ "${VELMO_GCC_SUITE:-0}" = 1 ]; then
  cmake --preset gcc
  cmake --build --preset gcc -j "$jobs"
  ctest --preset gcc -j "$jobs"
  skipped gcc
  stage_done gcc
fi

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer (built above).
ctest --preset test -j "$jobs"
skipped test
stage_done test

# Each benchmark once, briefly, in the same build, for its own checks against its baseline (a failed
# check leaves a benchmark's exit code at 0: the script reads its report).
bash scripts/run-benchmarks.sh build/test "$jobs"
stage_done bench
