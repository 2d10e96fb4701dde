#!/bin/sh
# A library must export exactly the names given after it. With -x <namespace> first, C++ symbols of
# that namespace are passed over (the bench's own interface to the driver libraries).
set -eu
nm="$1"
shift
skip=""
if [ "$1" = "-x" ]; then
    skip="^_ZNK?[0-9]+$2"
    shift 2
fi
lib="$1"
shift
want=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
got=$("$nm" -D --defined-only "$lib" | awk '$2 ~ /^[TtWwDdBbVvRrUu]$/ {print $3}' |
    { if [ -n "$skip" ]; then grep -Ev "$skip" || true; else cat; fi; } | sort | tr '\n' ' ')
if [ "$got" != "$want" ]; then
    echo "unexpected exports of $lib:" >&2
    echo "  got:  $got" >&2
    echo "  want: $want" >&2
    exit 1
fi
