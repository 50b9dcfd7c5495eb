#!/bin/bash
# Whole-process figures of `voq consult` on the generated workloads: loading
# load-1m beside `wc -l` on the same file, peak resident memory, and the
# nanoseconds per implication application (the run minus a run of the same
# file without its hypothesis_node lines, divided by the applications the
# generator reports). Medians of RUNS runs, each pair taken in turn.
#
#   bench/whole_process.sh VOQ [FOLDER] [RUNS]
#
# FOLDER (default /tmp/voq-bench) receives the workloads, made once by the
# generator named by VOQ_GEN_RULES (default ../shared/bench/gen_rules.py
# beside the repository); keep it outside the repository.
set -euo pipefail
voq=$(realpath "$1")
folder=${2:-/tmp/voq-bench}
runs=${3:-5}
repo=$(cd "$(dirname "$0")/.." && pwd)
generator=${VOQ_GEN_RULES:-$repo/../shared/bench/gen_rules.py}
mkdir -p "$folder"
cd "$folder"

declare -A shapes=(
  [load-1m]="load --hyps 250000 --rules 3 --terminals 250000"
  [shared-1e6]="tree --hyps 10 --depth 10 --rules 2 --share 0.7"
  [shared-6e6]="tree --hyps 5 --depth 12 --rules 2 --share 0.7"
  [chain-1m]="chain --chains 10 --depth 100000"
  [wide-1m]="wide --hyps 200000 --rules 3 --terminals 200000"
  [formula-100k]="formula --hyps 25000 --rules 2 --vars 200 --definers 20 --terminals 2000"
)
for name in "${!shapes[@]}"; do
  [ -f "$name.rul" ] || python3 "$generator" ${shapes[$name]} --out "$name"
  [ -f "$name.nohyp.rul" ] || grep -v '^hypothesis_node' "$name.rul" > "$name.nohyp.rul" || true
done

# "SECONDS KILOBYTES" of one run of the command: the wall time to the
# microsecond, the peak resident memory as /usr/bin/time reports it.
measure() {
  local start=$EPOCHREALTIME
  /usr/bin/time -f '%M' -o time.out "$@" > /dev/null 2>&1 || true
  local end=$EPOCHREALTIME
  echo "$(awk -v s="$start" -v e="$end" 'BEGIN {print e - s}') $(tail -n 1 time.out)"
}
median() { sort -g | awk 'NF {v[++n] = $1} END {print v[int((n + 1) / 2)]}'; }

# Runs A and B in turn RUNS times; prints the medians of A's seconds, A's
# peak, B's seconds and of the ratio A/B.
pair() {
  local a=$1 b=$2 a_times='' a_peaks='' b_times='' ratios=''
  for _ in $(seq "$runs"); do
    read -r at ap <<< "$(measure $a)"
    read -r bt _ <<< "$(measure $b)"
    a_times+="$at"$'\n'; a_peaks+="$ap"$'\n'; b_times+="$bt"$'\n'
    ratios+=$(awk -v x="$at" -v y="$bt" 'BEGIN {print (y > 0 ? x / y : "inf")}')$'\n'
  done
  echo "$(median <<< "$a_times") $(median <<< "$a_peaks") $(median <<< "$b_times") \
$(median <<< "$ratios")"
}

applications() {
  python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["work"]["applications"])' \
    "$1.info.json"
}

read -r t p w r <<< "$(pair "$voq consult load-1m.rul --answers load-1m.ans" "wc -l load-1m.rul")"
size=$(stat -c %s load-1m.rul)
printf 'load-1m: %.3f s, %.1f x wc -l (%.3f s), peak %.0f MB = %.2f x the file\n' \
  "$t" "$r" "$w" "$((p / 1024))" "$(awk -v k="$p" -v s="$size" 'BEGIN {print k * 1024 / s}')"
for name in shared-1e6 shared-6e6 chain-1m wide-1m formula-100k; do
  read -r t p w _ <<< "$(pair "$voq consult $name.rul --answers $name.ans" \
    "$voq consult $name.nohyp.rul --answers $name.ans")"
  printf '%s: %.3f s, peak %.0f MB, %.0f ns per application\n' "$name" "$t" "$((p / 1024))" \
    "$(awk -v a="$t" -v b="$w" -v n="$(applications "$name")" 'BEGIN {print (a - b) * 1e9 / n}')"
done
rm -f time.out
