#!/bin/sh
# The manual page: man formats it without a warning, it names the version
# the engine prints, and the install rules put it and the engine under a
# prefix, where the installed engine runs.
# Usage: manual_check.sh ENGINE PAGE BUILD_DIR. Skips (77) without man.
set -u
engine=$1 page=$2 build=$3
command -v man >/dev/null 2>&1 || { echo "SKIPPED: the manual check needs man (man-db, groff-base)"; exit 77; }
failed=0
fail() { echo "FAILED: $*"; failed=1; }

warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man warns about $page: $warnings"

version=$("$engine" --version | sed 's/^Tarnwick //')
head -n 1 "$page" | grep -qF "\"Tarnwick $version\"" || fail "the page's title line does not name version $version"

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install into $prefix"
cmp -s "$page" "$prefix/share/man/man6/tarnwick.6" || fail "the page is not installed as share/man/man6/tarnwick.6"
[ "$("$prefix/bin/tarnwick" --version)" = "Tarnwick $version" ] || fail "the installed bin/tarnwick does not run"
[ "$failed" -eq 0 ] && echo "manual page and install checked"
exit "$failed"
