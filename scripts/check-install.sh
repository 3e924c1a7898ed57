#!/usr/bin/env bash
# Checks the installed program: `cmake --install` into a staging folder puts there exactly the
# program, its resources, desktop entry, icons, AppStream file and licence notices; the program
# started from there with a home of its own finds its resources there and nowhere else; the
# desktop entry and the AppStream file validate; the Debian package builds and lintian finds no
# error in it. Needs the build tree (scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

stage=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$stage"
}
trap cleanup EXIT
fail() {
  echo "check-install: $*" >&2
  exit 1
}

DESTDIR="$stage" cmake --install build --prefix /usr >/dev/null
usr="$stage/usr"
resources="$usr/share/kavrin-player/resources"
desktop=$(find "$usr/share/applications" -name '*.desktop')
id=$(basename "$desktop" .desktop)
[ "$id" = "$(sed -n 's/^Icon=//p' "$desktop")" ] || fail "$desktop: Icon is not $id"

# Exactly these files, and nothing of the tests, tools, benchmarks or headers.
unexpected=$(cd "$stage" && find . ! -type d | sed 's|^\./||' | grep -Ev \
  "^usr/(bin/kavrin-player|share/kavrin-player/resources/.+|share/applications/$id\.desktop|share/metainfo/$id\.metainfo\.xml|share/icons/hicolor/(scalable/apps/$id\.svg|(48x48|128x128|256x256)/apps/$id\.png)|share/doc/kavrin-player/[^/]+)$" ||
  true)
[ -z "$unexpected" ] || fail "installs what it should not: $unexpected"
for file in bin/kavrin-player share/metainfo/"$id".metainfo.xml share/icons/hicolor/scalable/apps/"$id".svg \
  share/kavrin-player/resources/{config.json,AdminDistrictInfo.dat,assets/colors.json,assets/images/img_logo.svg} \
  share/kavrin-player/resources/map/Kavrin/{gps.html,gps_eng.html,gps_jpn.html,leaflet/leaflet.js} \
  share/kavrin-player/resources/translations/Localizable_{en,ko,ja}.qm; do
  [ -f "$usr/$file" ] || fail "does not install $file"
done
for size in 48 128 256; do
  png="$usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
  measured=$(python3 -c 'import struct, sys; print("%dx%d" % struct.unpack(">II", open(sys.argv[1], "rb").read(24)[16:24]))' "$png")
  [ "$measured" = "${size}x${size}" ] || fail "$png is $measured"
done
for notice in resources/licenses/*; do
  cmp -s "$notice" "$usr/share/doc/kavrin-player/$(basename "$notice")" || fail "no licence notice $notice"
done

# The installed program, with a home of its own and no resources folder named for it.
home="$stage/home"
mkdir -p "$home"
env -u KAVRIN_RESOURCES_DIR HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
  XDG_CACHE_HOME="$home/.cache" QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 QT_LOGGING_RULES= \
  "$usr/bin/kavrin-player" >"$stage/out" 2>"$stage/err" &
pid=$!
expected=(
  "resources in $resources"
  "Localizable: string table \"en\" loaded from $resources/translations/Localizable_en.qm"
  "districts loaded from $resources/AdminDistrictInfo.dat"
  'Storyboard "Main": window built'
  # The window player's deferred start-up step: the window is up and has been drawn.
  "playInBookMark"
)
missing_resource='Assets: (no |cannot read)|Localizable: no string table|not found among the resources|couldn.t be (opened|read)|shows no screen'
deadline=$((SECONDS + 90))
while :; do
  if grep -E "$missing_resource" "$stage/out" "$stage/err" >&2; then
    fail "the installed program misses resources"
  fi
  missing=()
  for line in "${expected[@]}"; do
    grep -qF -- "$line" "$stage/out" || missing+=("$line")
  done
  [ ${#missing[@]} -eq 0 ] && break
  if ! kill -0 "$pid" 2>/dev/null || [ $SECONDS -ge $deadline ]; then
    cat "$stage/out" "$stage/err" >&2
    fail "the installed program did not log: ${missing[*]}"
  fi
  sleep 0.5
done
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=""
if grep -E "$missing_resource" "$stage/out" "$stage/err" >&2; then
  fail "the installed program misses resources"
fi

desktop-file-validate "$desktop" || fail "$desktop does not validate"
appstreamcli validate --no-net "$usr/share/metainfo/$id.metainfo.xml" >/dev/null ||
  fail "$id.metainfo.xml does not validate: $(appstreamcli validate --no-net "$usr/share/metainfo/$id.metainfo.xml")"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt)
grep -q "<release version=\"$version\"" "$usr/share/metainfo/$id.metainfo.xml" ||
  fail "$id.metainfo.xml has no release $version"

deb=$(bash scripts/package.sh)
lint=0
report=$(lintian --fail-on error "$deb" 2>&1) || lint=$?
grep -v 'running with root privileges' <<<"$report" || true
[ $lint -eq 0 ] || fail "lintian finds errors in $deb"
echo "check-install: installed files, start from the install tree, desktop entry, AppStream file and $deb pass"
