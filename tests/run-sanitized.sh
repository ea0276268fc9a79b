#!/bin/sh
# Runs one sanitized test program. LeakSanitizer stops every thread with a tracer of its own before it looks
# for leaks, and that tracer can crash ("Tracer caught signal 11") after the tests have passed: on a busy
# machine now and then, and for some programs every time under a given CPU set and memory layout, always
# while it walks the main thread's thread-local blocks. Such a run is repeated once as it was, a moment
# later, and then with thread-local storage left out of the leak check (use_tls=0). That check is stricter,
# not weaker: what only thread-local storage refers to counts as leaked, so the few blocks the libraries
# keep there are suppressed by name (lsan-without-tls.supp). Each repetition says so; every other failure
# stands as it is.
here=$(cd "$(dirname "$0")" && pwd)
log=$(mktemp) || exit 1
attempt=0
while :; do
    "$@" 2> "$log"
    status=$?
    cat "$log" >&2
    if [ "$status" -eq 0 ] || ! grep -q "Tracer caught signal" "$log" || [ "$attempt" -ge 2 ]; then
        break
    fi
    attempt=$((attempt + 1))
    if [ "$attempt" -eq 1 ]; then
        echo "run-sanitized: the leak checker's tracer crashed; running again" >&2
        sleep 1
    else
        echo "run-sanitized: the leak checker's tracer crashed again; running without thread-local roots" >&2
        LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}use_tls=0:suppressions=$here/lsan-without-tls.supp"
        export LSAN_OPTIONS
    fi
done
rm -f "$log"
exit "$status"
