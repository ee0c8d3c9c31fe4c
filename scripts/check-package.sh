#!/usr/bin/env bash
# Makes the Debian package in a build folder and checks it:
#
#   scripts/check-package.sh [BUILD-FOLDER]                 cpack -G DEB, then lintian
#   scripts/check-package.sh [BUILD-FOLDER] --chroot DIR    also installs it with apt into a
#                                                           fresh Debian 12 in DIR and removes it
#
# lintian must report no error. With --chroot (as root; debootstrap makes DIR when it does not
# hold a system yet, which takes a few minutes and needs Debian's package servers), the package
# is installed with "apt install ./morla_*.deb" into DIR; morla --version, morla --help,
# morla-cli --help and man morla-cli must work there without a display, morla must start (on
# the offscreen platform) and make its demo project, the desktop entry, the
# icon, the metainfo and the completion must be in place; after "apt remove morla" none of its
# files may stay, and after purging it and what came with it the system's files must be those
# it had before.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
chroot=""
while (($#)); do
    case $1 in
        --chroot) chroot=${2:?--chroot needs a folder}; shift 2 ;;
        -h|--help) sed -n '2,13s/^# \{0,1\}//p' "$0"; exit 0 ;;
        *) build=$1; shift ;;
    esac
done

[ -f "$build/CPackConfig.cmake" ] || { echo "check-package: $build is not a configured build folder" >&2; exit 1; }
cmake --build "$build"
rm -f "$build"/morla_*.deb
(cd "$build" && cpack -G DEB)
deb=$(ls "$build"/morla_*.deb)
echo "== $deb"
dpkg-deb --info "$deb" | sed -n '/Package:/,$p'

echo "== lintian"
lintian --fail-on error --tag-display-limit 0 "$deb"

[ -n "$chroot" ] || exit 0
[ "$(id -u)" -eq 0 ] || { echo "check-package: --chroot needs root" >&2; exit 1; }

if [ ! -x "$chroot/usr/bin/apt-get" ]; then
    echo "== debootstrap bookworm into $chroot"
    debootstrap --variant=minbase bookworm "$chroot" http://deb.debian.org/debian
    cat > "$chroot/etc/apt/sources.list" <<'EOF'
deb http://deb.debian.org/debian bookworm main
deb http://deb.debian.org/debian bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
EOF
fi
cp /etc/resolv.conf "$chroot/etc/resolv.conf"
mountpoint -q "$chroot/proc" || mount -t proc proc "$chroot/proc"
trap 'umount "$chroot/proc" 2>/dev/null || true' EXIT
in_chroot() {
    chroot "$chroot" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@"
}

echo "== apt install ./$(basename "$deb") (with man-db, to read the manual page)"
in_chroot apt-get update -qq
in_chroot apt-get install -y -qq --no-install-recommends man-db >/dev/null
# What the system holds before the package and what it depends on came.
snapshot() { (cd "$chroot" && find usr etc opt -xdev \( -type f -o -type l \) | LC_ALL=C sort); }
before=$(mktemp)
trap 'umount "$chroot/proc" 2>/dev/null || true; rm -f "$before"' EXIT
snapshot > "$before"
cp "$deb" "$chroot/tmp/"
in_chroot apt-get install -y -qq --no-install-recommends "/tmp/$(basename "$deb")"

echo "== what the package installed"
in_chroot morla --version
in_chroot morla --help | sed -n 1,3p
in_chroot morla-cli --version
in_chroot morla-cli --help | sed -n 1,3p
in_chroot man -P cat morla-cli | sed -n 1,8p
for f in /usr/share/applications/morla.desktop /usr/share/icons/hicolor/48x48/apps/morla.png \
         /usr/share/icons/hicolor/scalable/apps/morla.svg \
         /usr/share/metainfo/org.vorne.morla.metainfo.xml \
         /usr/share/bash-completion/completions/morla-cli /usr/share/man/man1/morla.1.gz; do
    [ -e "$chroot$f" ] || { echo "check-package: $f is missing" >&2; exit 1; }
done
# The program with windows starts with what the package depends on (here on Qt's offscreen
# platform) and makes the demo project, which morla-cli reads; a text subcommand loads the text
# module.
rm -rf "$chroot/root/.local/share/Morla" "$chroot/root/.config/Vorne"
status=0
in_chroot timeout 15 env QT_QPA_PLATFORM=offscreen morla --demo || status=$?
[ "$status" -eq 124 ] || { echo "check-package: morla --demo ended with $status" >&2; exit 1; }
in_chroot sh -c 'morla-cli tree "$HOME"/.local/share/Morla/Demo\ project/*.mpf' | sed -n 1,3p
printf 'one line\n' > "$chroot/tmp/morla-note.txt"
[ "$(in_chroot morla-cli text /tmp/morla-note.txt)" = $'one line\r' ] ||
    { echo "check-package: morla-cli text does not work" >&2; exit 1; }
rm -rf "$chroot/tmp/morla-note.txt" "$chroot/root/.local/share/Morla" "$chroot/root/.config/Vorne"
echo "installed and working"

echo "== apt remove morla"
in_chroot apt-get remove -y -qq morla
left=""
while read -r f; do
    f=${f#.}
    if [ -e "$chroot$f" ] || [ -L "$chroot$f" ]; then left+="$f "; fi
done < <(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$')
for d in /usr/lib/morla /usr/share/doc/morla; do
    if [ -e "$chroot$d" ]; then left+="$d "; fi
done
if [ -n "$left" ]; then
    echo "check-package: after apt remove morla these stayed: $left" >&2
    exit 1
fi
echo "== apt purge morla, and autoremove what came with it"
in_chroot apt-get purge -y -qq morla
in_chroot apt-get autoremove --purge -y -qq >/dev/null
rm -f "$chroot/tmp/$(basename "$deb")"
left=$(snapshot | LC_ALL=C comm -13 "$before" - | grep -v '^var/' || true)
if [ -n "$left" ]; then
    echo "check-package: after the removal these files stayed:" >&2
    echo "$left" >&2
    exit 1
fi
echo "removed: nothing of the package stayed"
