#!/usr/bin/env bash
# The menu entry, the icon sizes and the AppStream description as the build makes them.
#   desktopdata.sh <source folder> <build data folder> <project version> <files address>
set -euo pipefail
source_dir=$1 data=$2 version=$3 files_url=$4
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# desktop-file-validate before 0.27 does not know desktop entry 1.5, whose SingleMainWindow
# key the entry uses; exactly those two complaints are expected from it, nothing else.
desktop="$source_dir/data/orbitra.desktop"
report=$(desktop-file-validate "$desktop" 2>&1 || true)
known='value "1\.5" for key "Version" in group "Desktop Entry" is not a known version|file contains key "SingleMainWindow" in group "Desktop Entry", but keys extending the format should start with "X-"'
unexpected=$(grep -Ev ": error: ($known)\$" <<<"$report" || true)
[ -z "$unexpected" ] || fail "desktop-file-validate: $unexpected"
entry() { sed -n "s/^$1=//p" "$desktop"; }
for key in Name GenericName Comment Categories; do
  [ -n "$(entry "$key")" ] || fail "the desktop entry has no $key"
done
# The program announces itself as orbitra (desktop file name, WM_CLASS): the entry must agree.
[ "$(entry Icon)" = orbitra ] || fail "Icon is '$(entry Icon)', not orbitra"
[ "$(entry StartupWMClass)" = orbitra ] || fail "StartupWMClass is '$(entry StartupWMClass)', not orbitra"
[ "$(entry Exec)" = orbitra ] || fail "Exec is '$(entry Exec)', not orbitra"
[ "$(entry SingleMainWindow)" = true ] || fail "SingleMainWindow is not true"

# The component id is the desktop file's id, which is what desktops match running windows
# against; it is not reverse-DNS because Orbitra has no domain to build one from.
metainfo="$data/orbitra.metainfo.xml"
appstreamcli validate --no-net --pedantic --override=cid-desktopapp-is-not-rdns=info "$metainfo" ||
  fail "appstreamcli validate failed"
grep -q '<launchable type="desktop-id">orbitra.desktop</launchable>' "$metainfo" ||
  fail "the metainfo does not launch orbitra.desktop"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"
# Each screenshot is a file of the repository, named by its path under the files' address.
shots=$(sed -n 's|.*<image>\(.*\)</image>.*|\1|p' "$metainfo")
[ "$(wc -l <<<"$shots")" -ge 2 ] || fail "fewer than two screenshots"
while read -r url; do
  path=${url#"$files_url/"}
  [ "$path" != "$url" ] || { fail "screenshot $url is not under $files_url"; continue; }
  [ "$(head -c 8 "$source_dir/$path" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
    fail "screenshot $path is not a PNG in the repository"
done <<<"$shots"

# Each rendered icon is a PNG of the size its folder names.
count=0
for png in "$data"/icons/hicolor/*/apps/orbitra.png; do
  size=$(basename "$(dirname "$(dirname "$png")")")
  read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
    awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')
  [ "${width}x${height}" = "$size" ] || fail "$png is ${width}x${height}"
  count=$((count + 1))
done
[ "$count" -ge 8 ] || fail "only $count icon sizes were rendered"
for size in 16x16 32x32 48x48 256x256 512x512; do
  [ -f "$data/icons/hicolor/$size/apps/orbitra.png" ] || fail "no $size icon"
done

((failures == 0)) || exit 1
echo "desktop entry, metainfo and $count icon sizes are valid"
