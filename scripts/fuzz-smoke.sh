#!/usr/bin/env bash
# Builds the libFuzzer targets (the "fuzz" preset: clang, AddressSanitizer, UBSan) and runs each
# over its corpus in fuzz/corpus for a short time (MORLA_FUZZ_SECONDS, 20 by default). Any crash,
# leak, sanitizer report, timeout or memory blow-up fails the run; the input that caused it is
# left in build-fuzz/findings. New inputs the runs find go to a scratch folder, not the corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
MORLA_PRESET=fuzz MORLA_TARGETS=morla_core scripts/setup.sh

# target:corpus folder:longest input
targets=(
    fuzz_rtf:rtf:16384
    fuzz_plaintext:plaintext:4096
    fuzz_nodefile:nodefile:4096
    fuzz_catalog:catalog:4096
    fuzz_dbf:dbf:32768
    fuzz_mdx:mdx:8192
    fuzz_prestructured:prestructured:4096
    fuzz_zip:zip:16384
    fuzz_qde:qde:16384
    fuzz_docx:docx:49152
    fuzz_odt:odt:49152
)
names=()
for t in "${targets[@]}"; do names+=("${t%%:*}"); done
ninja -C build-fuzz "${names[@]}"

seconds="${MORLA_FUZZ_SECONDS:-20}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
findings="$PWD/build-fuzz/findings"
mkdir -p "$findings"
failed=()
for t in "${targets[@]}"; do
    IFS=: read -r name corpus maxlen <<<"$t"
    scratch=$(mktemp -d)
    dict=()
    [ -f "fuzz/$name.dict" ] && dict=(-dict="fuzz/$name.dict")
    echo "== $name: ${seconds}s over fuzz/corpus/$corpus"
    if ! "build-fuzz/fuzz/$name" "${dict[@]}" -max_total_time="$seconds" -max_len="$maxlen" \
        -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$findings/$name-" "$scratch" "fuzz/corpus/$corpus"; then
        failed+=("$name")
    fi
    rm -rf "$scratch"
done
if ((${#failed[@]})); then
    echo "Fuzz findings in: ${failed[*]} (inputs in $findings)" >&2
    exit 1
fi
echo "No findings."
