#!/usr/bin/env bash
# Builds the Debian package build/kavrin-player_<version>_<arch>.deb from the build tree: the
# install layout under /usr with the program stripped, Depends from dpkg-shlibdeps plus ffmpeg.
# Prints the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."

maintainer="${KAVRIN_MAINTAINER:-Kavrin Player maintainers <kavrin-player@kavrin.com>}"

if [ ! -f build/CMakeCache.txt ]; then
  generator=()
  command -v ninja >/dev/null && generator=(-G Ninja)
  cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
# Only what is installed; a full build (scripts/build.sh) has made these already.
cmake --build build -j"$(nproc)" --target kavrin-player kavrin_translations kavrin_icons >/dev/null

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt)
changelog_version=$(sed -n '1s/^kavrin-player (\([^)]*\)).*/\1/p' packaging/debian/changelog)
if [ "$version" != "$changelog_version" ]; then
  echo "package: the project is at $version but packaging/debian/changelog at $changelog_version" >&2
  exit 1
fi
arch=$(dpkg --print-architecture)
deb="build/kavrin-player_${version}_${arch}.deb"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root="$work/root"
DESTDIR="$root" cmake --install build --prefix /usr >/dev/null
# As Debian's own packages are stripped: no debugging symbols, comments or notes.
strip --remove-section=.comment --remove-section=.note --strip-unneeded "$root/usr/bin/kavrin-player"

doc="$root/usr/share/doc/kavrin-player"
gzip -9n <packaging/debian/changelog >"$doc/changelog.gz"
{
  cat packaging/debian/copyright
  for notice in resources/licenses/*; do
    printf '\n\n%s\n%s\n\n' "$(basename "$notice")" "$(basename "$notice" | tr '[:print:]' '-')"
    tr -d '\r' <"$notice"
  done
} >"$doc/copyright"

find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f -exec chmod 0644 {} +
chmod 0755 "$root/usr/bin/kavrin-player"

# dpkg-shlibdeps reads the package's name from a control file of a source tree.
mkdir -p "$work/debian" "$root/DEBIAN"
printf 'Source: kavrin-player\n\nPackage: kavrin-player\nArchitecture: any\n' >"$work/debian/control"
shlibs=$(cd "$work" && dpkg-shlibdeps -O -e root/usr/bin/kavrin-player 2>/dev/null | sed -n 's/^shlibs:Depends=//p')

(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
cat >"$root/DEBIAN/control" <<EOF
Package: kavrin-player
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $(du -sk --exclude=DEBIAN "$root" | cut -f1)
Depends: $shlibs, ffmpeg
Recommends: qt6-translations-l10n, fonts-noto-cjk
Section: video
Priority: optional
Homepage: https://www.kavrin.com/
Description: player for dash-camera recordings with GPS and G-sensor data
 Kavrin Player opens the memory card of a dash camera, or any folder of
 recordings, and lists the recordings by date, time, channel and kind with the
 district they start in.
 .
 It plays one to four camera channels of a recording in step, with the GPS
 route on a map and the speed and G-sensor values and charts following
 playback, and saves stills and MOV clips of a recording.
EOF

rm -f build/kavrin-player_*_"$arch".deb
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "$deb"
