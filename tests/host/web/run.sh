#!/bin/sh
# The page's tests in a real browser: run.sh BUILD_DIR SOURCE_DIR. The page is taken from
# $MALERIK_WEB_DIR, or SOURCE_DIR/build-web where scripts/web.sh puts it. Besides the
# scripts beside this one, a random session of 20,000 events (dumped every 3,000 lines) and
# the README's screenshot must give the same files in the page as headless.
set -eu
build=$1
src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
MALERIK_RANDOM_EVENTS=20000 MALERIK_RANDOM_SCRIPT="$tmp/random.txt" \
  "$build/tests/malerik_tests" --gtest_filter='RandomSession.*' >"$tmp/random.log" 2>&1 ||
  { cat "$tmp/random.log"; exit 1; }
awk '{ print } NR % 3000 == 0 { print "dump random-" NR ".dump" }' "$tmp/random.txt" >"$tmp/random-session.txt"
sed 's/^shot .*/dump screenshot.dump/' "$src/docs/screenshot.txt" >"$tmp/screenshot.txt"
node "$src/tests/host/web/browser_test.mjs" --page "${MALERIK_WEB_DIR:-$src/build-web}" \
  --malerik "$build/malerik" --scripts "$src"/tests/host/web/scripts/*.txt "$tmp/screenshot.txt" \
  "$tmp/random-session.txt"
