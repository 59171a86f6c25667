#!/bin/sh
# Runs one fuzzer for a bounded time over a copy of its seed corpus, so that what it adds to
# the corpus never lands in the repository. A finding is kept under the artifacts folder and
# fails the run (libFuzzer exits non-zero).
# usage: run-fuzzer.sh FUZZER SEEDS ARTIFACTS [libFuzzer options...]
set -eu
fuzzer=$1
seeds=$2
artifacts=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R "$seeds"/. "$work"/
mkdir -p "$artifacts"
"$fuzzer" -artifact_prefix="$artifacts/" "$@" "$work"
