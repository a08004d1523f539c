#!/usr/bin/env bash
# The whole suite as an unprivileged user, twice in a row with -j $(nproc), while this user
# runs it once more beside it in build/: no test may depend on root, signal another's process
# or leave anything in /tmp. Run as root after scripts/test.sh (CI does); the user is
# malerik-ci, made when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$(pwd)
user=malerik-ci
if [ "$(id -u)" -ne 0 ]; then
  echo "other_user.sh: needs root to run the suite as another user; skipped"
  exit 0
fi
id "$user" >/dev/null 2>&1 || useradd --create-home --shell /bin/bash "$user"
home=$(getent passwd "$user" | cut -d: -f6)
# The user's own copy of the tree, with the page built and the browser driver installed.
rm -rf "${home:?}/src"
install -d -o "$user" "$home/src"
tar -C "$src" --exclude=./.git --exclude='./build*' -c . | runuser -u "$user" -- tar -x -C "$home/src"
[ -d build-web ] && tar -C "$src" -c build-web | runuser -u "$user" -- tar -x -C "$home/src"
runuser -u "$user" -- bash -c "cd ~/src && cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMALERIK_WERROR=ON -DMALERIK_HARDENING=ON >/dev/null && cmake --build build >/dev/null"
before=$(find /tmp -maxdepth 1 -user "$user" | sort)
ctest --test-dir build --output-on-failure -j "$(nproc)" >build/beside.log 2>&1 &
beside=$!
status=0
for round in 1 2; do
  runuser -u "$user" -- env CI="${CI:-}" bash -c "cd ~/src && ctest --test-dir build --output-on-failure -j \$(nproc)" \
    >"$home/src/build/round-$round.log" 2>&1 || { tail -60 "$home/src/build/round-$round.log"; status=1; }
  echo "as $user, round $round: $(grep -E 'tests passed|tests failed' "$home/src/build/round-$round.log" | tail -1)"
done
wait "$beside" || { tail -60 build/beside.log; status=1; }
echo "beside it, as $(id -un): $(grep -E 'tests passed|tests failed' build/beside.log | tail -1)"
after=$(find /tmp -maxdepth 1 -user "$user" | sort)
if [ "$before" != "$after" ]; then
  echo "the suite left in /tmp:"
  comm -13 <(echo "$before") <(echo "$after")
  status=1
fi
exit $status
