#!/bin/sh
# A shared library as it stands in the program folder: the name the program binds leads to the file
# of the library's version, and the library carries its soname.
set -eu
readelf="$1"
lib="$2"
versioned="$3"
soname="$4"
file=$(readlink -f "$lib")
if [ "$(basename "$file")" != "$versioned" ]; then
    echo "$lib leads to $file, not to $versioned" >&2
    exit 1
fi
got=$("$readelf" -d "$lib" | sed -n 's/.*(SONAME).*\[\(.*\)\].*/\1/p')
if [ "$got" != "$soname" ]; then
    echo "soname of $lib: '$got', not '$soname'" >&2
    exit 1
fi
