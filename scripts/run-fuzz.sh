#!/usr/bin/env bash
# Runs every fuzz target of a QX_FUZZ build for a while: scripts/run-fuzz.sh BUILD-DIR SECONDS [TARGET...]
# (all targets when none is named). Each starts from its seeds in the tree (fuzz/corpus/<target>) and those
# the build wrote from the sample bundle (BUILD-DIR/fuzz/seeds/<target>); what it learns goes to
# BUILD-DIR/fuzz/corpus/<target>, never into the tree. An input that crashes, hangs (10 s) or needs more
# than 512 MB is written to fuzz/crashes/<target>/, to be kept as a regression input once the reader is
# mended (make test replays that folder). Exit status 1 when a target found something.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: run-fuzz.sh BUILD-DIR SECONDS [TARGET...]}
seconds=${2:?usage: run-fuzz.sh BUILD-DIR SECONDS [TARGET...]}
shift 2
list="$build/fuzz/targets.txt"
if [ ! -f "$list" ]; then
    echo "run-fuzz: $list is missing: configure $build with -DQX_FUZZ=ON and build fuzz_all" >&2
    exit 2
fi

# AddressSanitizer keeps freed memory aside to catch late uses, 256 MB of it by default: that would count
# against the 512 MB limit meant for the readers' own memory, so a smaller quarantine.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16}

failed=()
while read -r name program max_len; do
    if [ $# -gt 0 ] && [[ " $* " != *" $name "* ]]; then
        continue
    fi
    work="$build/fuzz/corpus/$name"
    crashes="fuzz/crashes/$name"
    mkdir -p "$work" "$crashes"
    seeds=("fuzz/corpus/$name")
    if [ -d "$build/fuzz/seeds/$name" ]; then
        seeds+=("$build/fuzz/seeds/$name")
    fi
    log="$build/fuzz/$name.log"
    echo "run-fuzz: $name for $seconds s (inputs up to $max_len bytes; log $log)"
    # stdout closed: the engine's logger writes there, and the sanitizers' reports go to stderr.
    if ! "$program" -max_total_time="$seconds" -rss_limit_mb=512 -malloc_limit_mb=512 -timeout=10 \
        -max_len="$max_len" -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$crashes/" \
        "$work" "${seeds[@]}" > "$log" 2>&1; then
        failed+=("$name")
        echo "run-fuzz: $name found a fault; the input is in $crashes/, the report at the end of $log"
        tail -n 40 "$log" | sed 's/^/    /'
    else
        grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)' "$log" | sed 's/^/    /'
    fi
    # An empty crash folder is no regression set.
    rmdir "$crashes" 2> /dev/null || true
done < "$list"

if [ ${#failed[@]} -gt 0 ]; then
    echo "run-fuzz: faults found by ${failed[*]}"
    exit 1
fi
echo "run-fuzz: no fault found"
