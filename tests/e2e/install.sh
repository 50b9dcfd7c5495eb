#!/usr/bin/env bash
# The installation: cmake --install into a scratch prefix, the installed voq
# run from another folder (Help finds the installed help file, voq FILE.rul
# loads, the installed examples pass, the manual renders), and the Debian
# package of cpack -G DEB holds the same and runs.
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
