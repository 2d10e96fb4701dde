#!/bin/sh
# libzentrik.so must export exactly its two functions.
set -eu
nm="$1"
lib="$2"
got=$("$nm" -D --defined-only "$lib" | awk '$2 ~ /^[TtWwDdBbVv]$/ {print $3}' | sort | tr '\n' ' ')
if [ "$got" != "ColorAttenuation zk_timeGetTime " ]; then
    echo "unexpected exports: $got" >&2
    exit 1
fi
