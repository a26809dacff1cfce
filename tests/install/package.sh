#!/usr/bin/env bash
# Builds the .deb, looks inside it, unpacks it into a folder of its own and starts the program
# from there on an X server of the test's own, as a desktop would start it from its menu.
#   package.sh <build folder> <source folder> <Qt's QML folder> <Qt's plugin folder>
set -euo pipefail
build=$1 source_dir=$2 qml_dir=$3 plugin_dir=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/orbitra-package.XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The package, made as the README says, into the test's own folder.
if ! cpack --config "$build/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack could not make the package" >&2
  exit 1
fi
deb=$(echo "$work"/cpack/orbitra_*.deb)
[ -f "$deb" ] || { echo "FAIL: cpack made no orbitra_*.deb" >&2; exit 1; }
echo "package: $(basename "$deb"), $(($(stat -c %s "$deb") / 1024)) KiB"

# Exactly these files: the program, the notifier agent, the scan reader, its library, the menu
# entry, device unlock's PAM service, the icons, the metainfo.
expected=(./usr/bin/orbitra ./usr/bin/orbitra-notifier ./usr/bin/orbitra-scan-reader ./usr/lib/orbitra/libapp.so ./usr/share/applications/orbitra.desktop ./etc/pam.d/orbitra
  ./usr/share/metainfo/orbitra.metainfo.xml ./usr/share/icons/hicolor/scalable/apps/orbitra.svg)
for size in 16 22 24 32 48 64 128 256 512; do
  expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/orbitra.png")
done
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)
difference=$(diff <(printf '%s\n' "${expected[@]}" | sort) <(echo "$files") || true)
[ -z "$difference" ] || fail "the package's files differ from the expected ones (< missing, > unexpected):
$difference"

# dpkg-shlibdeps found the linked libraries, and the run-time packages were added to them.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = orbitra ] || fail "Package is $(field Package)"
[ "$(field Version)" = "$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")" ] ||
  fail "Version is $(field Version)"
depends=$(field Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//; s/|.*//' | sort -u)
for package in libc6 libstdc++6 libqt6core6 libqt6quick6 libqt6pdf6 libtesseract5 libical3; do
  grep -qx "$package" <<<"$depends" || fail "Depends lacks $package (dpkg-shlibdeps): $(field Depends)"
done
run_list=$(bash "$source_dir/tools/setup" run --list)
# Only a Secret Service, for the app lock, is recommended; each alternative is a Debian package.
# Everything the program loads is a dependency, so that --no-install-recommends is enough.
recommends=$(field Recommends)
[ "$recommends" = "gnome-keyring | libkf5wallet-bin" ] || fail "Recommends is '$recommends'"
for package in gnome-keyring libkf5wallet-bin; do
  apt-cache show "$package" >/dev/null 2>&1 || fail "no Debian package is called $package"
done
# The font, the SVG icon engine, the charts' QML module and the scan reader's English data are
# loaded only when asked for.
for package in fonts-open-sans libqt6svg6 qml6-module-qtcharts tesseract-ocr-eng; do
  grep -qx "$package" <<<"$depends" || fail "Depends lacks $package"
  grep -qx "$package" <<<"$run_list" || fail "tools/setup run does not install $package"
done

# Unpacked into a throwaway root: the program finds its library there through its RUNPATH,
# never in the build folder.
root="$work/root"
dpkg -x "$deb" "$root"
program="$root/usr/bin/orbitra"
runpath=$(readelf -d "$program" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
[ "$runpath" = '$ORIGIN/../lib/orbitra' ] || fail "RUNPATH is '$runpath'"
resolved=$(readlink -f "$(ldd "$program" | awk '$1 == "libapp.so" { print $3 }')")
[ "$resolved" = "$(readlink -f "$root/usr/lib/orbitra/libapp.so")" ] || fail "libapp.so resolves to '$resolved'"

# An X server and a session bus of the test's own; the bus starts nothing on demand.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
grep -v servicedir /usr/share/dbus-1/session.conf >"$work/session.conf"
dbus-daemon --config-file="$work/session.conf" --nofork --print-address=3 3>"$work/bus" 2>"$work/bus.log" &
pids+=($!)
for _ in $(seq 200); do
  [ -s "$work/display" ] && [ -s "$work/bus" ] && break
  sleep 0.1
done
display=":$(head -n 1 "$work/display")"
mkdir -p "$work/home/runtime"
chmod 700 "$work/home/runtime"
# The unpacked root's data folder stands where /usr/share would be, for the icon theme.
env -i PATH="$PATH" HOME="$work/home" LANG=C.UTF-8 DISPLAY="$display" QT_QPA_PLATFORM=xcb \
  DBUS_SESSION_BUS_ADDRESS="$(head -n 1 "$work/bus")" XDG_RUNTIME_DIR="$work/home/runtime" \
  XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config" XDG_CACHE_HOME="$work/home/cache" \
  XDG_DATA_DIRS="$root/usr/share:/usr/share" \
  "$program" >"$work/orbitra.log" 2>&1 &
orbitra=$!
pids+=("$orbitra")

window=
started=$(date +%s%N)
# Mapped, not only made: the window carries its name before its other properties are set.
for _ in $(seq 600); do
  info=$(DISPLAY="$display" xwininfo -name orbitra 2>/dev/null || true)
  grep -q 'Map State: IsViewable' <<<"$info" && window=$(sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p' <<<"$info")
  [ -n "$window" ] && break
  kill -0 "$orbitra" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$window" ]; then
  cat "$work/orbitra.log" >&2
  echo "FAIL: the installed program showed no window" >&2
  exit 1
fi
echo "window $window after $((($(date +%s%N) - started) / 1000000)) ms"

# The window is the desktop entry's (StartupWMClass) and carries the icon.
wm_class=$(DISPLAY="$display" xprop -id "$window" WM_CLASS)
[[ "$wm_class" == *'"orbitra"' ]] || fail "WM_CLASS is $wm_class"
icon=$(DISPLAY="$display" xprop -id "$window" _NET_WM_ICON)
grep -q 'Icon (' <<<"$icon" || fail "the window has no icon: $icon"

# The library comes from the root, nothing from the build folder; and every QML module and
# platform plugin the program has loaded (which shlibdeps cannot see) comes from a package the
# .deb depends on and tools/setup run installs. Image and icon plugins are left out: Qt loads
# whichever are installed, needed or not.
loaded=$(awk '$6 ~ /^\// { print $6 }' "/proc/$orbitra/maps" | sort -u)
grep -qx "$(readlink -f "$root/usr/lib/orbitra/libapp.so")" <<<"$loaded" || fail "libapp.so is not loaded from the root"
! grep -q "^$build/" <<<"$loaded" || fail "files of the build folder are loaded: $(grep "^$build/" <<<"$loaded")"
qt_files=$(grep -E "^($qml_dir/|$plugin_dir/(platforms|xcbglintegrations)/)" <<<"$loaded" || true)
grep -q "^$qml_dir/QtQuick/Controls/" <<<"$qt_files" || fail "Qt Quick Controls is not loaded: $qt_files"
grep -q "^$plugin_dir/platforms/" <<<"$qt_files" || fail "no platform plugin is loaded: $qt_files"
run_reach=$({
  echo "$run_list"
  xargs dpkg-query -W -f='${Depends}\n' <<<"$run_list" 2>/dev/null | tr ',' '\n' | sed 's/^ *//; s/[ :|].*//'
} | sort -u)
for package in $(xargs dpkg -S <<<"$qt_files" 2>/dev/null | cut -d: -f1 | sort -u); do
  grep -qx "$package" <<<"$depends" || fail "Qt loads files of $package, which the .deb does not depend on"
  grep -qx "$package" <<<"$run_reach" || fail "Qt loads files of $package, which tools/setup run does not install"
done

# Logging out sends SIGTERM: the program leaves with 0.
kill -TERM "$orbitra"
status=0
wait "$orbitra" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with $status after SIGTERM: $(cat "$work/orbitra.log")"
[ -d "$work/home/data/orbitra" ] || fail "the program did not use its XDG_DATA_HOME"

((failures == 0)) || exit 1
echo "the package installs a program that starts, shows its window with its icon and leaves with 0"
