#!/usr/bin/env bash
# Builds the core's tests with AddressSanitizer and UndefinedBehaviorSanitizer (build-sanitize)
# and runs them; any report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
MORLA_PRESET=sanitize MORLA_TARGETS=morla_core scripts/setup.sh
targets=$(ninja -C build-sanitize -t targets all | grep -o '^test_core_[a-z_]*' | sort -u | tr '\n' ' ')
ninja -C build-sanitize $targets
export QT_QPA_PLATFORM=offscreen
ctest --preset sanitize-core -j"$(nproc)"
