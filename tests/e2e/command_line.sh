#!/usr/bin/env bash
# The voq command line in scripted mode: exit statuses, where the snapshots
# go, and usage errors that run nothing.
#
#   command_line.sh VOQ
set -u

voq=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/voq-command-line.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

failed=0
fail() {
  echo "$case_name: $*"
  failed=1
}

# Keys for "End this program.": nine times Down, then Enter.
end_keys='<Down><Down><Down><Down><Down><Down><Down><Down><Down>
'

# check NAME STATUS STDERR_PATTERN -- ARGUMENTS...: runs voq with the
# arguments (standard input from the file "input"), then compares the exit
# status and looks for the pattern in what it wrote on standard error.
check() {
  case_name=$1
  local expected_status=$2 pattern=$3
  shift 4
  "$voq" "$@" <input >stdout 2>stderr
  local status=$?
  [[ $status == "$expected_status" ]] || fail "exit status $status, expected $expected_status"
  if [[ -n $pattern ]] && ! grep -q -- "$pattern" stderr; then
    fail "standard error lacks \"$pattern\": $(cat stderr)"
  fi
}

: >input
check "unknown option" 2 "--bogus" -- --bogus
check "--screens without --keys" 2 "--keys" -- --screens out
check "--attrs without --keys" 2 "--keys" -- --attrs
check "a key script that cannot be read" 2 "no-such-keys" -- --keys no-such-keys
[[ -s stdout ]] && fail "a usage error wrote snapshots"

printf 'ab\n<Down>\ncaf\xe2\x82\xac\n' >keys
check "a character outside code page 437" 2 "line 3" -- --keys keys --screens out
[[ -e out && -s out ]] && fail "a refused script ran the program"
printf 'a\xff\n' >keys
check "bytes that are not UTF-8" 2 "line 1" -- --keys keys

printf '%s' "$end_keys" >keys
check "ended from the menu" 0 "" -- --keys keys --screens out
[[ $(head -n 1 out) == "=== final" ]] || fail "the final snapshot is missing: $(head -n 1 out)"
[[ $(wc -l <out) == 26 ]] || fail "a snapshot is a heading and 25 rows, got $(wc -l <out) lines"

printf '%s' "<Snap>$end_keys" >input
check "keys from standard input, snapshots to standard output" 0 "" -- --keys - --screens -
[[ $(grep -c '^=== ' stdout) == 2 ]] || fail "expected snap 1 and final: $(grep '^=== ' stdout)"
grep -q '^=== snap 1$' stdout || fail "the snapshot is not numbered from 1"

: >input
printf '<Down><Snap>' >keys
check "keys that run out" 3 "" -- --keys keys --attrs
[[ $(wc -l <stdout) == $((2 * 51)) ]] || fail "with attributes a snapshot has 51 lines"
[[ $(tail -n 1 stdout) =~ ^[.#?]{80}$ ]] || fail "an attribute row is 80 marks: $(tail -n 1 stdout)"

check "the version" 0 "" -- --version
grep -q '^voq ' stdout || fail "no version line: $(cat stdout)"

exit $failed
