# Sourced by the command-line tests: a scratch folder of the run's own, made
# current and removed at exit, and fail, which names the case ($case_name)
# and marks the run failed ($failed).
#
#   . case_checks.sh NAME
work=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

failed=0
fail() {
  echo "$case_name: $*"
  failed=1
}
