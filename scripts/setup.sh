#!/usr/bin/env bash
# Installs what Morla needs on Debian 12 (only the packages that are missing), then configures
# and builds it in ./build. Used by run.sh and test.sh; safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6printsupport6 libgl-dev
    # the charts are written as SVG
    qt6-svg-dev
    fonts-liberation
    # exchange archives: zlib packs them; tests validate the XML with xmllint
    zlib1g-dev libxml2-utils
    # tests: the installed desktop entry is checked by desktop-file-validate, the metainfo by
    # appstreamcli, the manual pages are read with man and the completion is tried with
    # bash-completion
    desktop-file-utils appstream man-db bash-completion
    # the Debian package: cpack computes its dependencies with dpkg-shlibdeps, lintian checks
    # it, and scripts/check-package.sh --chroot installs it into a debootstrapped Debian 12
    dpkg-dev lintian debootstrap
    # tests: an independent dBase reader and headless windows
    python3 python3-dbf xvfb xauth
    # tests: the SPSS exports are loaded by PSPP
    pspp
    # tests: the agreement of two coders is checked against scikit-learn's kappa and NLTK's
    # Krippendorff's alpha
    python3-sklearn python3-nltk
    # benchmarks: Google Benchmark, unrtf as the yardstick for the RTF reader, and GNU time
    # for the whole-process figures
    libbenchmark-dev unrtf time
)
# The fuzz preset builds with clang and links libFuzzer's runtime (scripts/fuzz-smoke.sh).
if [ "${MORLA_PRESET:-}" = fuzz ]; then
    packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The preset names the build folder and its options (CMakePresets.json): "default" for a
# developer, "ci" (every warning an error) under CI, "sanitize" for ASan and UBSan.
preset="${MORLA_PRESET:-default}"
[ -n "${CI:-}" ] && [ -z "${MORLA_PRESET:-}" ] && preset=ci
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake --preset "$preset" "${launcher[@]}" >/dev/null
cmake --build --preset "$preset" -j"$(nproc)" ${MORLA_TARGETS:+--target $MORLA_TARGETS}
