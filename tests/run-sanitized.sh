#!/bin/sh
# Runs one sanitized test program. LeakSanitizer stops every thread with a tracer of its own before it looks
# for leaks, and on a busy machine that tracer itself can crash ("Tracer caught signal 11") after the tests
# have passed; such a run is repeated once, saying so. Every other failure stands as it is.
log=$(mktemp) || exit 1
"$@" 2> "$log"
status=$?
cat "$log" >&2
if [ "$status" -ne 0 ] && grep -q "Tracer caught signal" "$log"; then
    echo "run-sanitized: the leak checker's tracer crashed; running again" >&2
    "$@"
    status=$?
fi
rm -f "$log"
exit "$status"
