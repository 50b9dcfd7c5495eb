#!/usr/bin/env bash
# Load on voq serve: REQUESTS requests from CONCURRENCY clients at once (ab
# from Debian's apache2-utils, keep-alive), all to 127.0.0.1 on a free port,
# then the server is stopped. PAGE chooses the request:
#   answer  the last answer of the 10-question heating consultation: the
#           server replays the consultation with the nine answers before it,
#           then with all ten, and sends the results page (the most work a
#           page of that consultation takes)
#   start   the start page, which replays nothing: the cost of the server
#           and the connection alone
# Prints ab's requests per second, latency percentiles and failures.
#
#   bench/web/serve_load.sh VOQ [answer|start] [REQUESTS] [CONCURRENCY]
set -euo pipefail
voq=$1
page=${2:-answer}
requests=${3:-20000}
concurrency=${4:-200}
here=$(cd "$(dirname "$0")" && pwd)

output=$(mktemp)
"$voq" serve "$here/heating.rul" --port 0 --host 127.0.0.1 >"$output" 2>&1 &
server=$!
trap 'kill -TERM $server 2>/dev/null; wait $server 2>/dev/null; rm -f "$output"' EXIT
for _ in $(seq 50); do
  url=$(grep -o 'http://127\.0\.0\.1:[0-9]*/' "$output" || true)
  [[ -n $url ]] && break
  sleep 0.1
done
[[ -n $url ]] || { echo "voq serve did not start: $(cat "$output")" >&2; exit 1; }

# The query of the page: the answers before the last one in the answers
# format, percent-encoded, then the last answer itself.
encoded() { python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1], safe=""))' "$1"; }
case $page in
  answer)
    state=$(head -n 9 "$here/heating.answers")$'\n'
    last=$(tail -n 1 "$here/heating.answers")
    target="consult?answers=$(encoded "$state")&subject=$(encoded "${last%$'\t'*}")&answer=$(encoded "${last##*$'\t'}")"
    ;;
  start) target="" ;;
  *) echo "unknown page $page (answer or start)" >&2; exit 2 ;;
esac

# A page that is not the results would make every figure meaningless.
if [[ $page == answer ]] && [[ $(curl -sf "$url$target") != *'the pump has failed'* ]]; then
  echo "the answer page is not the results page" >&2
  exit 1
fi
ab -q -k -n "$requests" -c "$concurrency" -s 30 "$url$target" |
  grep -E 'Complete requests|Failed requests|Non-2xx|Requests per second|Time per request.*\(mean\)|^ +(50|90|99|100)%'
