#!/usr/bin/env bash
# voq check, voq graph and voq tree as run from a shell: exit statuses, the
# locale's choice of branches, help texts, and dot drawing the graph.
#
#   command_line.sh VOQ EXAMPLES
set -u

voq=$1
examples=$2
# shellcheck source=../support/case_checks.sh
. "$(dirname "$0")/../support/case_checks.sh" voq-tools

# check NAME STATUS -- ARGUMENTS...: runs voq and compares the exit status.
check() {
  case_name=$1
  local expected_status=$2
  shift 3
  "$voq" "$@" </dev/null >stdout 2>stderr
  local status=$?
  [[ $status == "$expected_status" ]] || fail "exit status $status, expected $expected_status: $(cat stderr)"
}

check "the examples are clean" 0 -- check "$examples"/*.rul
[[ -s stdout ]] && fail "findings on the examples: $(cat stdout)"

printf 'hypothesis_node("h")\n' >warned.rul
check "warnings alone" 0 -- check warned.rul
grep -q '^warned.rul:1: warning: ' stdout || fail "no warning line: $(cat stdout)"
printf 'hypothesis_node("h")\nvoq("s","r","h","pos","t","dummy","dummy",2)\n' >wrong.rul
check "an error" 1 -- check warned.rul wrong.rul
grep -q '^wrong.rul:2: error: the rule certainty 2 lies outside -1..1$' stdout ||
  fail "no error line: $(cat stdout)"
check "an unreadable file" 2 -- check missing.rul
grep -q 'missing.rul: No such file or directory' stderr || fail "no reason: $(cat stderr)"
check "no file" 2 -- check

for command in check graph tree; do
  check "$command --help" 0 -- "$command" --help
  grep -q 'RULES' stdout || fail "the help names no RULES: $(cat stdout)"
done
check "voq --help" 0 -- --help
for command in check graph tree; do
  grep -q "^  $command" stdout || fail "voq --help lacks $command"
done

case_name="branches from the locale"
LC_ALL=C.UTF-8 "$voq" tree "$examples"/car.rul >utf8-tree
LC_ALL=C "$voq" tree "$examples"/car.rul >ascii-tree
grep -q $'\u2514\u2500\u2500 ' utf8-tree || fail "no box-drawing branches in UTF-8: $(cat utf8-tree)"
grep -q '^`-- ' ascii-tree || fail "no ASCII branches in the C locale: $(cat ascii-tree)"
LC_ALL=C "$voq" tree --lines box "$examples"/car.rul | cmp -s - utf8-tree ||
  fail "--lines box differs from the UTF-8 locale's tree"
check "an unknown choice of lines" 2 -- tree --lines fancy "$examples"/car.rul

case_name="dot draws every example"
for rules in "$examples"/*.rul; do
  answers=${rules%.rul}.answers
  "$voq" graph "$rules" --answers "$answers" >graph.dot || fail "voq graph $rules failed"
  dot -Tsvg graph.dot -o graph.svg 2>dot-errors || fail "dot refused the graph of $rules"
  [[ -s dot-errors ]] && fail "dot complained about $rules: $(cat dot-errors)"
done

exit $failed
