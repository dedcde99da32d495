#!/usr/bin/env bash
# Links small programs against libraries whose packages are known to lie inside (OpenSSL) or
# outside (libsodium, a library of no package) the web view's closure, and runs the check on
# each: its verdict and the libraries it names.
#
#   check_runtime_needs_test.sh CHECK WORK_DIR
set -euo pipefail
check=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
cd "$work"

echo 'int main(void) { return 0; }' >main.c
echo 'int stray(void) { return 1; }' >stray.c
cc -shared -fPIC -o libstray.so stray.c
# --no-as-needed keeps a NEEDED entry for each library named, used or not.
link() { cc -o "$1" main.c -Wl,--no-as-needed "${@:2}"; }
link plain
link with_ssl -lssl -lcrypto
link with_sodium -lssl -lsodium
link with_stray -L. -lstray -Wl,-rpath,"$PWD"

failures=0
# expect BINARY STATUS [TEXT...]: the check ends with STATUS and its output holds each TEXT.
expect() {
  local binary=$1 want=$2 status=0 text
  shift 2
  output=$("$check" "$binary" 2>&1) || status=$?
  if [[ $status != "$want" ]]; then
    echo "FAIL $binary: status $status, expected $want; output:"$'\n'"$output"
    failures=$((failures + 1))
    return
  fi
  for text in "$@"; do
    if ! grep -qF -- "$text" <<<"$output"; then
      echo "FAIL $binary: no \"$text\" in:"$'\n'"$output"
      failures=$((failures + 1))
    fi
  done
}
refuse() {  # refuse TEXT: the last check's output does not hold TEXT
  if grep -qF -- "$1" <<<"$output"; then
    echo "FAIL: names $1 in:"$'\n'"$output"
    failures=$((failures + 1))
  fi
}

expect plain 0
expect with_ssl 0
expect with_sodium 1 "libsodium.so.23: package libsodium23 is not a dependency of libwebkit2gtk-4.1-0"
refuse libssl
expect with_stray 1 "libstray.so: $PWD/libstray.so belongs to no Debian package"
expect missing-binary 2 usage

if ((failures)); then
  echo "$failures failed"
  exit 1
fi
echo "check_runtime_needs: all cases as expected"
