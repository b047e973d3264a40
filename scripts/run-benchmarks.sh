#!/usr/bin/env bash
# Runs every benchmark program of a build folder once, briefly, side by side: each case for one
# timed run (or the iterations it fixes itself), so that every benchmark's own checks of its results
# against its baseline's run. The figures mean nothing here (they are taken in Release).
# Fails when a program crashes, a sanitizer reports, or a benchmark reports an error: a failed check
# (SkipWithError) leaves the exit code at 0, so the JSON report is searched for it.
# Usage: scripts/run-benchmarks.sh [build folder (build/test)] [jobs (one per core)]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/test}
jobs=${2:-$(nproc)}
logs="$dir/bench-logs"
mkdir -p "$logs"
# As the test presets run the suite: a sanitizer report ends the program with a failure. The
# __tls_get_addr hook stays off, as for the tests (CMakeLists.txt says why).
export ASAN_OPTIONS="intercept_tls_get_addr=0:detect_leaks=1:abort_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export logs

# The cases a program leaves out here (a regular expression of their names). Each takes from five
# seconds to two minutes in this build (unoptimised benchmark code, an instrumented engine,
# AddressSanitizer's realloc that always copies) and checks nothing that a case kept does not: a
# baseline or a size with no checks of its own, or the same set-up check as a case kept. Everywhere:
# the raw Lua C function twins of the script package cases (the same loop and set-up checks).
left_out() {
  case $1 in
    ArrayBench|SortedTableBench) echo '/1000000$' ;;        # a million entries; the smaller sizes stay
    PakFileBench) echo '/100000$' ;;                        # packs of 100,000 entries; the smaller stay
    SceneFileBench) echo '/100000$' ;;                      # 100,000 objects; 10,000 stay
    NativeResultsBench) echo '^HandleResults$' ;;           # a million handles in the handle table
    ScenePackageBench) echo 'GetObjectAt' ;;                # the same, before its clock; the other chunk stays
    SceneSectorVisibilityBench) echo 'BruteForceSampling' ;;    # every segment against every triangle
    SceneEditionPickingBench) echo 'SelectionBoundingBox' ;;    # selects its 10,000 objects one by one first
    SceneEditionFaceSelectionBench) echo 'Baseline' ;;
    # A million nodes each; the load case stays, which remeshes and saves its section first
    SceneNavigationMeshBench) echo 'Remesh|Baseline|/1000000/' ;;
    SfxSensorSoundAPIBench) echo 'SoundIsPlaying' ;;       # 3 million calls of 4 us; the other packages stay
    CameraAnimationBench) echo 'ProjectPoint' ;;            # the same; the animation package stays
    ProgramCacheBench) echo 'EstimateBaseline' ;;
    ResourceFactoryBench) echo 'Baseline_SortedVector$' ;;
    CompressorBench) echo 'CompressZlibBare' ;;
    XMLDocBench) echo 'LibXml2' ;;                          # the system's parser, beside the engine's
    ZvbinFloodBench) echo 'SilentReaders/[12]/' ;;          # the same admission as argument 0
  esac
}
export -f left_out

run_one() {
  local program=$1 name log json start filter
  name=$(basename "$program")
  log="$logs/$name.log"
  json="$logs/$name.json"
  rm -f "$json"
  filter="_RawBaseline(/|$)"
  [ -z "$(left_out "$name")" ] || filter="$filter|$(left_out "$name")"
  start=$SECONDS
  # A run that died of the known Mesa read fault under AddressSanitizer runs again, as in the suite;
  # a program that hangs is stopped after 5 minutes.
  if ! timeout -k 10 300 bash tests/support/rerun-on-mesa-fault.sh "$program" --benchmark_min_time=0 "--benchmark_filter=-($filter)" \
      --benchmark_out="$json" --benchmark_out_format=json > "$log" 2>&1; then
    tail -n 40 "$log"
    echo "benchmark $name failed (crash, sanitizer report or time-out: $log)"
    return 1
  fi
  if grep -qE '^SUMMARY: [A-Za-z]+Sanitizer|: runtime error: ' "$log"; then
    tail -n 40 "$log"
    echo "benchmark $name: a sanitizer reported ($log)"
    return 1
  fi
  # The report is whole (it ends with its closing brace) and names at least one case
  if [ ! -s "$json" ] || [ "$(tail -c 2 "$json" | tr -d '\n')" != "}" ] || ! grep -q '"run_type":' "$json"; then
    tail -n 40 "$log"
    echo "benchmark $name: no complete report ($json)"
    return 1
  fi
  if grep -q '"error_occurred": *true' "$json"; then
    grep 'ERROR OCCURRED' "$log" || true
    echo "benchmark $name reported an error ($json)"
    return 1
  fi
  echo "benchmark $name: $(grep -c '"run_type":' "$json") cases, $((SECONDS - start)) s"
}
export -f run_one

# The longest programs start first, so that none of them is left running alone at the end
first="ZvbinFloodBench PlayerFrameBench CacheDownloadBench RendererFrameBench ZvbinFanOutBench TerrainVegetationBench MovieDecodeBench XMLDocBench"
programs=()
for name in $first; do [ -x "$dir/$name" ] && programs+=("$dir/$name"); done
for program in "$dir"/*Bench; do
  [[ " $first " == *" $(basename "$program") "* ]] || programs+=("$program")
done
if [ ${#programs[@]} = 0 ] || [ ! -x "${programs[0]}" ]; then
  echo "no benchmark programs in $dir"
  exit 1
fi
echo "benchmarks: ${#programs[@]} programs, $jobs at a time"
if ! printf '%s\n' "${programs[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$1"' _ {}; then
  echo "benchmarks failed"
  exit 1
fi
