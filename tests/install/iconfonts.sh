#!/usr/bin/env bash
# tools/icon-fonts.cmake, offline, from archives of the test's own: an archive that is not the
# expected one is refused and leaves the fonts already in place as they were; the fonts in
# place are not fetched again.
#   iconfonts.sh <source folder>
set -euo pipefail
source_dir=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/orbitra-iconfonts.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
fetch() { cmake -DICON_FONTS_URL="file://$1" -DICON_FONTS_DIR="$work/fonts" -P "$source_dir/tools/icon-fonts.cmake"; }

# An archive laid out as the real one, with other content.
mkdir -p "$work/fake/package/iconfont"
for name in LICENSE iconfont/material-icons.woff2 iconfont/material-icons-outlined.woff2; do
  echo "not the font" >"$work/fake/package/$name"
done
(cd "$work/fake" && cmake -E tar czf "$work/fake.tgz" package)

# Nothing in place: refused, and nothing is left behind.
if fetch "$work/fake.tgz" >"$work/log" 2>&1; then fail "a foreign archive was accepted"; fi
grep -q "not the expected one" "$work/log" || fail "the refusal does not say why: $(cat "$work/log")"
[ ! -e "$work/fonts" ] || fail "a refused archive left $(ls -A "$work/fonts")"
[ ! -e "$work/fonts.download" ] || fail "a refused archive left its download folder"

# An archive that cannot be fetched: a clear error.
if fetch "$work/missing.tgz" >"$work/log" 2>&1; then fail "a missing archive was accepted"; fi
grep -q "Could not fetch the icon fonts" "$work/log" || fail "no clear error for a missing archive: $(cat "$work/log")"

# Fonts in place from an earlier fetch (the stamp holds the archive's checksum): the next run
# fetches nothing, even from an address that would fail.
sha512=$(sed -n 's/^set(sha512 \([0-9a-f]*\))$/\1/p' "$source_dir/tools/icon-fonts.cmake")
[ ${#sha512} -eq 128 ] || fail "no SHA-512 in tools/icon-fonts.cmake"
mkdir -p "$work/fonts"
echo kept >"$work/fonts/material-icons.woff2"
printf %s "$sha512" >"$work/fonts/.archive-sha512"
fetch "$work/missing.tgz" >"$work/log" 2>&1 || fail "fonts in place were fetched again: $(cat "$work/log")"
# A stale stamp (another version's) means fetching again; a refused archive keeps the old fonts.
printf %s 00 >"$work/fonts/.archive-sha512"
if fetch "$work/fake.tgz" >"$work/log" 2>&1; then fail "a foreign archive replaced stale fonts"; fi
[ "$(cat "$work/fonts/material-icons.woff2")" = kept ] || fail "a refused archive changed the fonts in place"

((failures == 0)) || exit 1
echo "the icon fonts' fetcher refuses foreign archives and fetches only when needed"
