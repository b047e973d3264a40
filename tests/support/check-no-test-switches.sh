#!/bin/sh
# The shipped player program and engine library hold no test switch: no text that names one. The
# files after "--" are test builds, which install the switches: they must hold every name, so
# that the search is seen to find what it looks for.
# Usage: check-no-test-switches.sh <shipped file>... -- <test build>...
set -u
status=0
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  for name in VLM_TEST_ VLM_TRUST_FOLDER; do
    if grep -a -q "$name" "$1"; then
      echo "$1 holds $name"
      status=1
    fi
  done
  shift
done
[ $# -gt 0 ] && shift
for file in "$@"; do
  for name in VLM_TEST_RELAY_LOOPBACK VLM_TEST_VOICE_DUMP VLM_TEST_CAPTURE_FILE VLM_TEST_TRUST_FOLDER; do
    if ! grep -a -q "$name" "$file"; then
      echo "$file lacks $name"
      status=1
    fi
  done
done
[ $status -eq 0 ] && echo "no test switch in the shipped files"
exit $status
