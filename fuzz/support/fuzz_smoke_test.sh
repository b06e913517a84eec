#!/usr/bin/env bash
# scripts/fuzz-smoke, CI's short run of the fuzz targets, gives each target
# the sanitizers' options the build's tests run with, whatever environment it
# starts in, and fails when a target fails. Stand-in targets record what they
# were given.
#   fuzz_smoke_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir="$1"
build_dir="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Targets lie in a folder per area, as the build puts them.
mkdir -p "$work/fuzz/area"
cp "$build_dir/sanitizer-options.env" "$work/"
printf '#!/bin/sh\nenv | grep -E "^(ASAN|LSAN|UBSAN)_OPTIONS=" | sort >"$(dirname "$0")/../../$(basename "$0").env"\n' \
  >"$work/fuzz/area/fuzz_probe"
printf '#!/bin/sh\necho "stand-in finding" >&2\nexit 1\n' >"$work/fuzz/area/fuzz_failing"
chmod +x "$work/fuzz/area/fuzz_probe" "$work/fuzz/area/fuzz_failing"
clean=(env -u ASAN_OPTIONS -u LSAN_OPTIONS -u UBSAN_OPTIONS)

"${clean[@]}" "$source_dir/scripts/fuzz-smoke" "$work" fuzz_probe >"$work/log" 2>&1 || { cat "$work/log"; exit 1; }
if ! diff <(sort "$work/sanitizer-options.env") "$work/fuzz_probe.env"; then
  echo "the target was not given the build's sanitizer options" >&2
  exit 1
fi
grep -q '^ASAN_OPTIONS=.*intercept_tls_get_addr=0' "$work/fuzz_probe.env"

if "${clean[@]}" "$source_dir/scripts/fuzz-smoke" "$work" fuzz_probe fuzz_failing >"$work/log" 2>&1; then
  echo "a failing target passed the smoke run" >&2
  exit 1
fi
grep -q "^fuzz target failed: .*/fuzz_failing$" "$work/log"
grep -q "stand-in finding" "$work/log"
! grep -q "fuzz target failed: .*/fuzz_probe$" "$work/log"
echo "fuzz-smoke: options given, failure reported"
