#!/usr/bin/env bash
# Runs one test program; reruns it (at most four times) only when it died of one known fault of the
# system's Mesa (Debian 12, 22.3.6) and of nothing else.
#
# The fault: the first draw with an ARB fragment program that samples a texture and has fewer than
# eight instructions (END included) reads four bytes past the end of the program's instruction
# array, inside the driver. A plain GL program of forty lines shows it under valgrind on every run.
# With the system allocator the bytes read are heap memory and nothing happens; under
# AddressSanitizer the array sometimes is the last block of a freshly mapped span of its size
# class, and the read then lands on unmapped memory and kills the process. The driver itself is
# not instrumented, so the fault shows as a SEGV whose top frame is one of the two reading
# instructions below. Any other failure, and any SEGV elsewhere, fails at once. A program that draws
# the rectangle contrast program dies of it in about one run in seven: five attempts keep a failure
# of all of them far below one CI run in ten thousand.
set -u
readonly top_frame='#0 0x[0-9a-f]+ +\(/usr/lib/x86_64-linux-gnu/dri/(kms_)?swrast_dri\.so\+0x158(65e|c80)\)'
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for attempt in 1 2 3 4 5; do
  "$@" > "$log" 2>&1
  rc=$?
  cat "$log"
  [ "$rc" = 0 ] && exit 0
  # Both must be there: the SEGV report and the driver's reading instruction as its top frame
  if ! grep -qE 'AddressSanitizer: SEGV' "$log" || ! grep -qE "$top_frame" "$log"; then
    exit "$rc"
  fi
  [ "$attempt" = 5 ] && exit "$rc"
  echo "rerun-on-mesa-fault: attempt $attempt died of the known Mesa read past an instruction array; running again"
done
