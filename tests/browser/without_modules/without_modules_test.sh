#!/usr/bin/env bash
# The browser tests when their node modules were never installed: a copy of the tests without
# node_modules must stop at once with the message to run `npm ci`, the page tests with a failing
# status, the desktop tool's browser with that message in its --done file, so that the GUI test
# waiting for it ends instead of waiting for a browser that never started.
#   without_modules_test.sh NODE TESTS_BROWSER_DIR
set -u
node=$1
source_dir=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
mkdir "$scratch/browser"
cp -r "$source_dir/lib" "$source_dir/pages" "$source_dir/desktop" "$source_dir/package.json" \
    "$scratch/browser/"
unset NODE_PATH
export HOME=$scratch  # no modules from a folder of the user's either

"$node" "$scratch/browser/pages/editor_pages.test.js" --browser chromium \
    --screenshots "$scratch/shots" >"$scratch/pages.out" 2>&1
status=$?
[ "$status" -ne 0 ] || fail "the page tests passed without their modules: $(cat "$scratch/pages.out")"
grep -q 'run `npm ci` in' "$scratch/pages.out" ||
    fail "the page tests do not say to run npm ci: $(head -c 2000 "$scratch/pages.out")"

"$node" "$scratch/browser/desktop/edit_entry.js" --browser chromium --done "$scratch/done" \
    http://127.0.0.1:9/ >"$scratch/desktop.out" 2>&1
[ -s "$scratch/done" ] || fail "the desktop tool's browser wrote no --done file: $(cat "$scratch/desktop.out")"
grep -q '^error: .*run `npm ci` in' "$scratch/done" ||
    fail "the --done file does not say to run npm ci: $(head -c 2000 "$scratch/done")"
grep -q 'run `npm ci` in' "$scratch/desktop.out" ||
    fail "the desktop tool's browser says nothing on standard error: $(cat "$scratch/desktop.out")"
echo "without node modules: both stop with the npm ci message"
