#!/usr/bin/env bash
# tools/setup's two purposes: running installs no test tool, testing installs every tool the
# tests call, and both name packages that exist.
#   setuplists.sh <source folder> <Qt's QML folder>
set -euo pipefail
source_dir=$1 qml_dir=$2
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

run_list=$(bash "$source_dir/tools/setup" run --list | sort -u)
test_list=$(bash "$source_dir/tools/setup" test --list | sort -u)
in_list() { grep -qx -- "$1" <<<"$2"; }

extra=$(comm -23 <(echo "$run_list") <(echo "$test_list"))
[ -z "$extra" ] || fail "run installs what test does not: $extra"

# One look-up each (they are slow): what every listed package depends on directly ...
depends=$(xargs apt-cache depends --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces \
  --no-enhances <<<"$test_list" 2>/dev/null |
  awk '/^[^ ]/ { package = $1; print package, package } /^ +(Pre)?Depends: [^<]/ { print package, $2 }')
# ... a list and what comes with it (clang brings clang-14, dbus dbus-daemon) ...
reach() { awk 'NR == FNR { listed[$1] = 1; next } listed[$1] { print $2 }' <(echo "$1") <(echo "$depends") | sort -u; }
run_reach=$(reach "$run_list")
test_reach=$(reach "$test_list")
# ... and the packages the files below belong to.
programs=(clang++ llvm-symbolizer Xvfb xvfb-run xauth dbus-daemon xwininfo xprop desktop-file-validate
  appstreamcli dpkg-shlibdeps file zip unzip tesseract)
modules=$(grep -rhoE '^\s*import\s+Qt[A-Za-z.]*' "$source_dir/src" --include='*.qml' | awk '{ print $2 }' | sort -u)
tool_paths=("$qml_dir/QtTest/qmldir")
for program in "${programs[@]}"; do
  path=$(command -v "$program") || { fail "$program is not installed"; continue; }
  tool_paths+=("$(readlink -f "$path")")
done
module_paths=()
for module in $modules; do module_paths+=("$qml_dir/${module//.//}/qmldir"); done
owners=$(dpkg -S "${tool_paths[@]}" "${module_paths[@]}" 2>/dev/null | grep -v '^diversion' || true)
owner() { awk -F': ' -v path="$1" '$2 == path { sub(/:.*/, "", $1); print $1; exit }' <<<"$owners"; }

# A misspelt or vanished name would stop set-up on a fresh machine.
while read -r package; do
  grep -q "^$package " <<<"$depends" || fail "no Debian package is called $package"
done <<<"$test_list"

# The programs the tests, tools/fuzz, tools/screenshot, the benchmarks and cpack call, and Qt Quick Test's module,
# come with testing and not with running.
for path in "${tool_paths[@]}"; do
  package=$(owner "$path")
  [ -n "$package" ] || { fail "no installed package holds $path"; continue; }
  in_list "$package" "$test_reach" || fail "$path ($package) does not come with the test list"
  ! in_list "$package" "$run_reach" || fail "$path ($package) is a test tool that comes with the run list"
done

# Building fetches the icon fonts with CMake, which checks the npm registry's certificate: no
# Node.js or npm.
in_list ca-certificates "$run_list" || fail "the run list lacks ca-certificates, which fetching the icon fonts needs"
for package in nodejs npm; do
  ! in_list "$package" "$test_reach" || fail "set-up installs $package, which building does not need"
done

# The libraries' headers that the sources include come with the list (build is part of run):
# a library added to the build but not to set-up builds here and fails on a fresh machine.
for header in simdjson.h nlohmann/json.hpp zip.h sodium.h security/pam_appl.h tesseract/baseapi.h libical/ical.h libofx/libofx.h csv.h; do
  grep -rqE "#include [<\"]$header[>\"]" "$source_dir/src" || fail "no source includes $header any more"
  package=$(dpkg -S "/usr/include/$header" 2>/dev/null | head -1 | sed 's/:.*//') || true
  [ -n "$package" ] || { fail "no installed package holds /usr/include/$header"; continue; }
  in_list "$package" "$run_reach" || fail "#include <$header> needs $package, which the run list lacks"
done

# Every module the application's QML imports comes with running.
for module in $modules; do
  package=$(owner "$qml_dir/${module//.//}/qmldir")
  [ -n "$package" ] || { fail "no installed package holds the module $module"; continue; }
  in_list "$package" "$run_reach" || fail "import $module needs $package, which the run list lacks"
done

((failures == 0)) || exit 1
echo "run: $(wc -l <<<"$run_list") packages, test: $(wc -l <<<"$test_list") packages"
