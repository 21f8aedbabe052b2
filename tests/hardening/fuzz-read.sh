#!/usr/bin/env bash
# Fuzzes DecimalNumber::read for KELUMO_FUZZ_SECONDS seconds (60 unless set),
# starting from the seed corpus. New inputs go to a working corpus in the
# build tree, never into the committed one; a disagreement or a crash leaves
# its input in the artifacts folder and fails.
#
# usage: fuzz-read.sh FUZZER SEED_CORPUS DICTIONARY WORK_DIR
set -euo pipefail
fuzzer=$1 seeds=$2 dictionary=$3 work=$4
seconds=${KELUMO_FUZZ_SECONDS:-60}
mkdir -p "$work/corpus" "$work/artifacts"
rm -f "$work"/artifacts/*
status=0
"$fuzzer" -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -dict="$dictionary" -artifact_prefix="$work/artifacts/" \
    "$work/corpus" "$seeds" >"$work/fuzz.log" 2>&1 || status=$?
if [ "$status" -ne 0 ] || [ -n "$(ls -A "$work/artifacts")" ]; then
    cat "$work/fuzz.log"
    echo "fuzzing DecimalNumber::read failed; inputs kept in $work/artifacts" >&2
    exit 1
fi
grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+ *DONE)' "$work/fuzz.log" || true
echo "fuzzed DecimalNumber::read for $seconds s: $(find "$work/corpus" -type f | wc -l) inputs in the working corpus"
