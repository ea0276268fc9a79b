#!/bin/sh
# Runs one sanitized test program. LeakSanitizer stops every thread with a tracer of its own before it looks
# for leaks, and on a busy machine that tracer itself can crash ("Tracer caught signal 11") after the tests
# have passed, several times running while the load lasts; such a run is repeated, up to three times, a
# moment apart, saying so. Every other failure stands as it is.
log=$(mktemp) || exit 1
attempt=0
while :; do
    "$@" 2> "$log"
    status=$?
    cat "$log" >&2
    if [ "$status" -eq 0 ] || ! grep -q "Tracer caught signal" "$log" || [ "$attempt" -ge 3 ]; then
        break
    fi
    attempt=$((attempt + 1))
    echo "run-sanitized: the leak checker's tracer crashed; running again ($attempt of 3)" >&2
    sleep "$attempt"
done
rm -f "$log"
exit "$status"
