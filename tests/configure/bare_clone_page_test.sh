#!/usr/bin/env bash
# A copy of the tree as a fresh clone has it, without ui/node_modules, configured and its page
# built as a new user would: the build installs the page's packages itself (`npm ci`) and
# builds the page. Only the page's target is built, to keep the test short.
#
#   bare_clone_page_test.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source=$1 work=$2
rm -rf "$work"
mkdir -p "$work/clone"
# The files git tracks, as the working tree has them: what a clone of this commit holds.
git -C "$source" ls-files -z | tar -C "$source" --null -T - -cf - | tar -C "$work/clone" -xf -

fail() {
  echo "FAIL: $1"
  if [[ -n ${2:-} ]]; then tail -n 30 "$2"; fi
  exit 1
}
[[ ! -e $work/clone/ui/node_modules ]] || fail "the copy already has ui/node_modules"

# As the development preset configures, without the test suites: the test seams give the
# build a throw-away publisher key, where a release build would need the publisher's.
build="$work/clone/build/dev"
cmake -S "$work/clone" -B "$build" -G Ninja -DQUENLARK_TEST_HOOKS=ON -DBUILD_TESTING=OFF \
  >"$work/configure.log" 2>&1 || fail "configuring the copy failed" "$work/configure.log"
cmake --build "$build" --target quenlark_page >"$work/build.log" 2>&1 ||
  fail "building the page of the copy failed" "$work/build.log"
[[ -f $work/clone/ui/node_modules/.package-lock.json ]] || fail "the build did not install the page's packages"
[[ -f $build/page-dist/index.html ]] || fail "the build made no page"
echo "PASS: the page built from a copy without ui/node_modules"
