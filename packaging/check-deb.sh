#!/bin/bash
# Checks the dependencies a built Debian package declares, on the machine it
# was built on:
#   - every shared library that its programs load, Qt's xcb and offscreen
#     platform plugins (loaded at run time, so no linker sees them) and the
#     Mincho face that the window's captions ask for come from packages that
#     its Depends pull in;
#   - apt can install it, with what it depends on, on a system that has
#     nothing installed yet (a simulation: nothing is installed).
#
# usage: packaging/check-deb.sh build/torumika_*.deb
set -euo pipefail

deb=${1:?usage: packaging/check-deb.sh PACKAGE.deb}
[ -f "$deb" ] || { echo "check-deb.sh: no such file: $deb" >&2; exit 2; }
deb=$(realpath "$deb")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "Depends: $(dpkg-deb --field "$deb" Depends)"

# The packages that the declared dependencies pull in, all the way down.
read -r -a direct <<<"$(dpkg-deb --field "$deb" Depends | tr ',|' '\n\n' | sed 's/(.*)//; s/ //g' | sort -u | tr '\n' ' ')"
apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces \
    --no-enhances "${direct[@]}" | grep -v '^ ' | sed 's/^<\(.*\)>$/\1/; s/:.*//' | sort -u >"$work/closure"

# The package that holds a file, trying the path as given and as it is
# written on a system whose /lib is /usr/lib.
owner() {
    local path=$1 real
    real=$(realpath "$path")
    for candidate in "$path" "$real" "${real#/usr}" "/usr$real"; do
        if dpkg-query --search "$candidate" 2>/dev/null | head -n1 | sed 's/:.*//'; then
            return
        fi
    done
}

dpkg-deb --extract "$deb" "$work/root"
plugins=$(dpkg-query --search '*/plugins/platforms/libqxcb.so' '*/plugins/platforms/libqoffscreen.so' |
    sed 's/^.*: //')
mincho=$(fc-match --format '%{file}' 'IPAMincho')
{
    for program in "$work"/root/usr/bin/*; do
        ldd "$program" | awk '$2 == "=>" && $3 ~ /^\// { print $3 }'
    done
    for plugin in $plugins; do
        echo "$plugin"
        ldd "$plugin" | awk '$2 == "=>" && $3 ~ /^\// { print $3 }'
    done
    echo "$mincho"
} | sort -u >"$work/needed"

missing=0
while read -r file; do
    package=$(owner "$file")
    if [ -z "$package" ]; then
        echo "  no package holds $file" >&2
        missing=1
    elif ! grep -qx "$package" "$work/closure"; then
        echo "  $file comes from $package, which the dependencies do not pull in" >&2
        missing=1
    fi
done <"$work/needed"
[ "$missing" = 0 ] || exit 1
echo "ok: the $(wc -l <"$work/needed") libraries, plugins and fonts the programs need come with the dependencies"

# An empty package database: apt must find every dependency in the archive.
: >"$work/status"
if ! apt-get install --simulate --quiet=2 -o Dir::State::status="$work/status" "$deb" >"$work/simulation" 2>&1; then
    cat "$work/simulation" >&2
    exit 1
fi
echo "ok: apt installs it on an empty system with $(grep -c '^Inst ' "$work/simulation") packages"
