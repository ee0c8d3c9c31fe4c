#!/usr/bin/env bash
# morla-cli timed as whole processes on generated projects: for each size (texts), the median
# wall time and processor time (user + system) of RUNS runs and the largest peak resident
# memory, per command, as a Markdown table. On a busy machine the processor time is the steadier
# figure.
#
#   bench/run-cli-bench.sh [BUILD-DIR] [SIZES...]
#
# BUILD-DIR defaults to build-bench (the "bench" preset, which builds make-corpus and
# morla-cli); SIZES default to 100 1000 5000. The projects are generated once into
# $MORLA_CORPUS_DIR (default: the system's temporary folder) as corpus-<N> and reused, the same
# ones bench_project uses. Needs /usr/bin/time (Debian package time).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-bench}"
shift || true
sizes=("$@")
((${#sizes[@]})) || sizes=(100 1000 5000)
runs="${RUNS:-3}"
corpora="${MORLA_CORPUS_DIR:-${TMPDIR:-/tmp}}"
cli="$build/src/cli/morla-cli"
make_corpus="$build/bench/make-corpus"
for f in "$cli" "$make_corpus" /usr/bin/time; do
    [ -x "$f" ] || { echo "missing: $f (build the bench preset; apt package time)" >&2; exit 1; }
done
export QT_QPA_PLATFORM=offscreen

# The project of n texts; its mark file "complete" holds the chain's three nodes and the
# coincidence's two.
corpus() {
    local n=$1 parent="$corpora/corpus-$1"
    if [ ! -s "$parent/complete" ]; then
        rm -rf "$parent"
        mkdir -p "$parent"
        local out CHAIN COINCIDENCE
        out=$("$make_corpus" "$parent" --texts "$n")
        eval "$(grep -E '^(CHAIN|COINCIDENCE)=' <<<"$out")"
        read -r a _ b _ c <<<"$CHAIN"
        echo "$a $b $c $COINCIDENCE" >"$parent/complete"
    fi
    echo "$parent"
}

# measure NAME COMMAND...: one table row, median seconds (wall and processor) and largest peak
# RSS over the runs.
measure() {
    local name=$1
    shift
    local times=() cpus=() peak=0 t u s kb
    for ((r = 0; r < runs; r++)); do
        /usr/bin/time -f '%e %U %S %M' -o "$tmp/time" "$@" >/dev/null 2>"$tmp/err" ||
            { echo "failed: $* ($(head -c 300 "$tmp/err"))" >&2; return 1; }
        read -r t u s kb <"$tmp/time"
        times+=("$t")
        cpus+=("$(awk -v u="$u" -v s="$s" 'BEGIN { printf "%.2f", u + s }')")
        ((kb > peak)) && peak=$kb
    done
    local mid=$(((runs + 1) / 2))
    t=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "${mid}p")
    u=$(printf '%s\n' "${cpus[@]}" | sort -n | sed -n "${mid}p")
    awk -v n="$n" -v c="$name" -v t="$t" -v u="$u" -v k="$peak" \
        'BEGIN { printf "| %s | %s | %s | %s | %.1f |\n", n, c, t, u, k / 1024 }'
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
echo "| texts | command | wall s (median of $runs) | processor s | peak RSS MiB |"
echo "|---:|---|---:|---:|---:|"
for n in "${sizes[@]}"; do
    parent=$(corpus "$n")
    project="$parent/Corpus.mpf"
    read -r a b c d e <"$parent/complete"
    measure "--help (start-up)" "$cli" --help
    measure "tree (open project)" "$cli" tree "$project"
    measure "reindex" "$cli" reindex "$project"
    measure "retrieve $a overlap $b plus $c" "$cli" retrieve "$project" "$a" overlap "$b" plus "$c"
    measure "table-output 1" "$cli" table-output "$project" 1
    measure "spss 1" "$cli" spss "$project" 1 "$tmp/export.sps"
    measure "coincidence $d $e" "$cli" coincidence "$project" "$d" "$e"
done
