#!/usr/bin/env bash
# The voq command line: exit statuses, messages, where the snapshots go, and
# usage errors that run nothing.
#
#   command_line.sh VOQ
set -u

voq=$1
# shellcheck source=../support/case_checks.sh
. "$(dirname "$0")/../support/case_checks.sh" voq-command-line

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
# A usage error: "voq: " and the fault, then the usage line of the command.
usage_error() {
  check "$1" 2 "^voq: $2" -- "${@:5}"
  grep -q "^Usage: $3 " stderr || fail "no usage line \"$3\": $(cat stderr)"
}
usage_error "unknown option" "The following argument was not expected: --bogus" voq -- --bogus
usage_error "--screens without --keys" "--screens requires --keys" voq -- --screens out
usage_error "--attrs without --keys" "--attrs requires --keys" voq -- --attrs
usage_error "consult without a rule file" "RULES.rul is required" "voq consult" -- consult
usage_error "test with two folders" "The following argument was not expected: b" "voq test" -- \
  test a b
[[ -s stdout ]] && fail "a usage error wrote snapshots"

# Errors about files: "voq: ", what failed, the file and the system's reason.
mkdir folder
printf 'hypothesis_node("h")\r\nvoq("s","n","h","pos","x","dummy","dummy",0.8)\r\nterminal_node("x")\r\n' >x.rul
file_errors=(
  "2|voq: cannot read nonexist.rul: No such file or directory$|nonexist.rul"
  "2|voq: cannot read folder: Is a directory$|--keys folder"
  "2|voq: cannot read no-such-keys: No such file or directory$|--keys no-such-keys"
  "2|voq: cannot read nonexist.rul: No such file or directory$|consult nonexist.rul"
  "2|voq: cannot read none: No such file or directory$|consult x.rul --answers none"
  "2|voq: cannot write folder/no/record: No such file or directory$|consult x.rul --record folder/no/record"
  "2|voq: cannot read none: No such file or directory$|test none"
  "2|voq: no test case in folder |test folder"
)
for row in "${file_errors[@]}"; do
  IFS='|' read -r status pattern arguments <<<"$row"
  # shellcheck disable=SC2086 # the arguments are words
  check "voq $arguments" "$status" "$pattern" -- $arguments
done
printf '<End>' >keys
check "screens into a folder" 2 "^voq: cannot write folder: Is a directory$" -- \
  --keys keys --screens folder

printf 'a\n<Bogus>\n' >keys
check "an unknown key name" 2 "^voq: keys, line 2: unknown key name <Bogus>$" -- --keys keys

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

# voq serve refuses what it cannot serve before it listens.
check "serve: a missing rule file" 2 "voq: cannot read no-such.rul: No such file or directory" -- serve no-such.rul
check "serve: a port out of range" 2 "--port" -- serve no-such.rul --port 70000
printf 'hypothesis_node("h")\r\nnot a fact\r\nterminal_node("t")\r\n' >stops.rul
check "serve: a rule file that stops" 1 "voq: Load stopped at line 2" -- serve stops.rul --port 0
printf 'hypothesis_node("h")\r\n' >one.rul
check "serve: an address of no interface" 1 "voq: cannot listen on http://192.0.2.1:0/: " -- serve one.rul --host 192.0.2.1 --port 0
[[ -s stdout ]] && fail "a server that did not start printed an address"
# Inputs that are no script, outputs that cannot be written.
: >input
mkdir folder
check "a key script that is a folder" 2 "Is a directory" -- --keys folder
check "an endless key script" 2 "too large" -- --keys /dev/zero
printf '%s' "$end_keys" >keys
check "snapshots to a full disk" 1 "No space left on device" -- --keys keys --screens /dev/full
case_name="snapshots to a full standard output"
"$voq" --keys keys >/dev/full 2>stderr </dev/null
status=$?
[[ $status == 1 ]] || fail "exit status $status, expected 1"
grep -q "cannot write the screens" stderr || fail "no message: $(cat stderr)"

case_name="results to a full standard output"
printf 'hypothesis_node("a")\r\nterminal_node("a")\r\n' >one.rul
printf 'a\ty\n' >one.answers
"$voq" consult one.rul --answers one.answers >/dev/full 2>stderr </dev/null
status=$?
[[ $status == 1 ]] || fail "exit status $status, expected 1"
grep -q "cannot write the results" stderr || fail "no message: $(cat stderr)"

# Snapshots past the file-size limit fail like a full disk: the old file stays
# and no temporary file is left behind.
case_name="snapshots past the file-size limit"
printf 'old\n' >out
(ulimit -f 1 && "$voq" --keys keys --screens out <input >stdout 2>stderr)
status=$?
[[ $status == 1 ]] || fail "exit status $status, expected 1"
[[ $(cat out) == old ]] || fail "the old snapshots were replaced: $(head -c 80 out)"
[[ -z $(find . -name '.voq-*') ]] || fail "a temporary file was left: $(find . -name '.voq-*')"
mkdir real && ln -s real/out.txt link
check "snapshots through a symbolic link" 0 "" -- --keys keys --screens link
[[ -L link && $(head -n 1 real/out.txt) == "=== final" ]] || fail "the link was not written through"

case_name="snapshots to /dev/stdout through a pipe"
"$voq" --keys keys --screens /dev/stdout </dev/null 2>stderr | grep -q '^=== final' ||
  fail "no snapshots came through the pipe: $(cat stderr)"

check "the version" 0 "" -- --version
grep -q '^voq ' stdout || fail "no version line: $(cat stdout)"

for command in "" consult test; do
  # shellcheck disable=SC2086 # no command is no word
  check "--help of voq $command" 0 "" -- $command --help
  grep -q '^Exit status: 0 ' stdout || fail "the exit statuses are not listed"
  [[ -z $(awk 'length > 79' stdout) ]] || fail "lines too long: $(awk 'length > 79' stdout)"
done

# The record to standard output, the answers from standard input.
printf 'x\ty\n' >input
check "--answers - and --record -" 0 "" -- consult x.rul --answers - --record -
[[ $(cat stdout) == $'x\ty\nh\t0.8' ]] || fail "the record is not on standard output: $(cat stdout)"

exit $failed
