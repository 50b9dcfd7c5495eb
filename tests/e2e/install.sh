#!/usr/bin/env bash
# The installation: cmake --install into a scratch prefix, the installed voq
# run from another folder (Help finds the installed help file, voq FILE.rul
# loads, the installed examples pass, voq serve finds its module, the manual
# renders), and the Debian package of cpack -G DEB holds the same and runs.
#
#   install.sh BUILD_FOLDER
set -u

build=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/voq-install.XXXXXX")
trap 'rm -rf "$work"' EXIT

failed=0
fail() {
  echo "$*"
  failed=1
}

end_keys='<Down><Down><Down><Down><Down><Down><Down><Down><Down>
'

# check_installation ROOT: the installed tree under ROOT works from a folder
# that holds nothing of voq's.
check_installation() {
  local root=$1 voq=$1/bin/voq
  mkdir -p "$work/elsewhere" && cd "$work/elsewhere" || return
  [[ -x $voq ]] || { fail "$root: no bin/voq"; return; }
  [[ -f $root/share/voq/voqshell.hlp ]] || fail "$root: no share/voq/voqshell.hlp"

  printf '\n<Snap><F10>%s' "$end_keys" | "$voq" --keys - >screens
  grep -q 'Press F10 or Esc to return to the main menu' screens ||
    fail "$root: Help did not show the installed help file: $(head -n 5 screens)"

  printf '<Down><Down>\n<Snap>x%s' "$end_keys" |
    "$voq" --keys - "$root/share/voq/examples/car.rul" >screens
  grep -q 'voq(s,r,the battery is flat' screens ||
    fail "$root: voq FILE.rul did not start with the rule set loaded"

  "$voq" test "$root/share/voq/examples" >test.out || fail "$root: the examples fail: $(cat test.out)"

  # voq serve finds the web server's module where the installation put it.
  "$voq" serve --port 0 "$root/share/voq/examples/car.rul" >serve.out 2>&1 &
  local server=$!
  for _ in $(seq 100); do
    grep -q 'http://' serve.out && break
    sleep 0.1
  done
  grep -q 'at http://127.0.0.1:' serve.out || fail "$root: voq serve did not start: $(cat serve.out)"
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null

  local page=$root/share/man/man1/voq.1
  [[ -f $page ]] || { fail "$root: no man page"; return; }
  local rendered
  rendered=$(MANWIDTH=80 man -l "$page" 2>&1)
  for section in NAME SYNOPSIS OPTIONS SUBCOMMANDS FILES ENVIRONMENT "EXIT STATUS"; do
    grep -q "^$section" <<<"$rendered" || fail "$root: the man page has no $section"
  done
  for word in VOQ_PRINT COMSPEC SHELL consult test check graph tree serve --keys --screens --attrs \
    --answers --record --expect --json --lines --port --host; do
    grep -q -- "$word" <<<"$rendered" || fail "$root: the man page does not mention $word"
  done
}

cmake --install "$build" --prefix "$work/prefix" >/dev/null || fail "cmake --install failed"
check_installation "$work/prefix"

# A program without its module says so, and serves nothing.
mkdir -p "$work/alone" && cp "$work/prefix/bin/voq" "$work/alone/voq"
"$work/alone/voq" serve --port 0 "$work/prefix/share/voq/examples/car.rul" >"$work/alone.out" 2>&1
status=$?
[[ $status == 1 ]] && grep -q '^voq: the web server cannot be loaded: no voq-serve.so' "$work/alone.out" ||
  fail "voq without its module: status $status, $(cat "$work/alone.out")"

if command -v dpkg-deb >/dev/null; then
  (cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) ||
    fail "cpack -G DEB failed: $(cat "$work/cpack.log")"
  package=$(ls "$work"/package/*.deb 2>/dev/null | head -n 1)
  if [[ -n $package ]]; then
    dpkg-deb -f "$package" Package Depends | grep -q '^Package: voq$' ||
      fail "the package is not named voq"
    dpkg-deb -x "$package" "$work/root"
    check_installation "$work/root/usr"
  else
    fail "cpack made no .deb"
  fi
fi

exit $failed
