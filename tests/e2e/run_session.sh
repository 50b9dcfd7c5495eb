#!/usr/bin/env bash
# Runs one scripted session folder and checks what it leaves behind.
#
#   run_session.sh VOQ FOLDER
#
# The folder is copied to a fresh temporary directory, where
# `voq --keys keys --screens out [--attrs]` runs. Then out must equal the
# folder's screens, the exit status its status (0 when there is none), and
# every file under saved/ the file of that name left in the run directory.
#
# With VOQ_E2E_UPDATE=1 the expected screens, status and saved files are
# written from the run instead, and the test fails so that a regenerated
# expectation is looked at before it is trusted.
set -u

voq=$1
folder=$2
name=$(basename "$folder")

work=$(mktemp -d "${TMPDIR:-/tmp}/voq-e2e-$name.XXXXXX")
trap 'rm -rf "$work"' EXIT
run=$work/run
mkdir "$run"
cp -R "$folder/." "$run/"
# The program sees only the session's own inputs.
rm -rf "$run/screens" "$run/status" "$run/saved" "$run/attrs" "$run/README"

arguments=(--keys keys --screens out)
[[ -e $folder/attrs ]] && arguments+=(--attrs)
(cd "$run" && "$voq" "${arguments[@]}" </dev/null >"$work/stdout" 2>"$work/stderr")
status=$?

expected_status=0
[[ -f $folder/status ]] && expected_status=$(tr -d ' \r\n' <"$folder/status")

if [[ ${VOQ_E2E_UPDATE:-} == 1 ]]; then
  cp "$run/out" "$folder/screens" 2>/dev/null || : >"$folder/screens"
  if [[ $status != 0 || -f $folder/status ]]; then echo "$status" >"$folder/status"; fi
  if [[ -d $folder/saved ]]; then
    (cd "$folder/saved" && find . -type f) | while read -r file; do
      cp "$run/$file" "$folder/saved/$file" 2>/dev/null || echo "$name: the run left no $file"
    done
  fi
  echo "$name: expectations written from this run (status $status); review them and run again"
  exit 1
fi

failed=0
if [[ ! -f $run/out ]]; then
  echo "$name: the run wrote no screens"
  failed=1
elif ! diff -u --label expected/screens --label actual/out "$folder/screens" "$run/out" \
  >"$work/screens.diff"; then
  echo "$name: the screens differ from the expected ones:"
  head -n 200 "$work/screens.diff"
  failed=1
fi
if [[ $status != "$expected_status" ]]; then
  echo "$name: exit status $status, expected $expected_status"
  failed=1
fi
if [[ -d $folder/saved ]]; then
  while read -r file; do
    if [[ ! -f $run/$file ]]; then
      echo "$name: the run left no file $file"
      failed=1
    elif ! cmp -s "$folder/saved/$file" "$run/$file"; then
      echo "$name: $file differs from saved/$file"
      cmp "$folder/saved/$file" "$run/$file"
      failed=1
    fi
  done < <(cd "$folder/saved" && find . -type f | sort)
fi
if [[ $failed != 0 && -s $work/stderr ]]; then
  echo "$name: standard error of the run:"
  head -n 50 "$work/stderr"
fi
exit "$failed"
