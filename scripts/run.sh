#!/usr/bin/env bash
# Sets up and builds Morla, then starts it with the arguments given (a project folder, or
# --demo; see --help). Without arguments it starts with --first-run: the first time, when no
# project was opened before, Morla makes and opens its demo project.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
(cd "$root" && scripts/setup.sh)
(($#)) || set -- --first-run
exec "$root/build/src/app/morla" "$@"
