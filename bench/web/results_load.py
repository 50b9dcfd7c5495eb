#!/usr/bin/python3
"""Load on the results page of voq serve with a picture to draw for every
request: the 10-question heating consultation, its last answer a different
certainty each time, so that each page has certainties of its own and no
picture drawn before serves it. Prints requests per second and latency
percentiles.

    bench/web/results_load.py VOQ [REQUESTS] [CONCURRENCY]
"""
import concurrent.futures
import os
import re
import signal
import subprocess
import sys
import time
import urllib.parse
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    voq = sys.argv[1]
    requests = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
    concurrency = int(sys.argv[3]) if len(sys.argv) > 3 else 50
    with open(os.path.join(HERE, "heating.answers"), encoding="utf-8") as file:
        lines = file.read().splitlines()
    state = "\n".join(lines[:-1]) + "\n"
    subject = lines[-1].rsplit("\t", 1)[0]
    server = subprocess.Popen([voq, "serve", os.path.join(HERE, "heating.rul"), "--port", "0"],
                              stdout=subprocess.PIPE, text=True)
    try:
        url = re.search(r"http://[^ ]+/", server.stdout.readline()).group(0)

        def results(number):
            answer = "%.4f" % (number / (requests + 1))
            query = urllib.parse.urlencode(
                {"answers": state, "subject": subject, "answer": answer})
            started = time.perf_counter()
            with urllib.request.urlopen(url + "consult?" + query, timeout=60) as reply:
                page = reply.read().decode()
            assert "Result summary" in page, "not the results page"
            return time.perf_counter() - started, "data:image/svg+xml" in page

        started = time.perf_counter()
        with concurrent.futures.ThreadPoolExecutor(concurrency) as pool:
            done = list(pool.map(results, range(1, requests + 1)))
        latencies = sorted(latency for latency, _ in done)
        elapsed = time.perf_counter() - started
    finally:
        server.send_signal(signal.SIGTERM)
        server.wait(timeout=10)
    print("Complete requests: %d, with a picture: %d" % (len(done), sum(p for _, p in done)))
    print("Requests per second: %.1f" % (len(latencies) / elapsed))
    for share in (50, 90, 99, 100):
        index = min(len(latencies) - 1, len(latencies) * share // 100)
        print("  %d%% %6.1f ms" % (share, latencies[index] * 1000))


if __name__ == "__main__":
    sys.exit(main())
