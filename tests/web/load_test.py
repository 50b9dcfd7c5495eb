"""Many consultations at once: 200 clients, each on a connection of its own,
run the car example from its first question to its results at the same
moment, and every page must come back whole and right. Only 127.0.0.1 is
spoken to; the run is bounded in requests and in time.

    load_test.py VOQ EXAMPLES [CLIENTS]
"""
import http.client
import os
import sys
import threading
import time
import urllib.parse

from serve_session import Server, answers_of, batch_results

TIME_LIMIT = 120  # seconds for the whole run


def consultation(port, steps, expected, start, failures):
    """One client: every answer in turn, as the page's forms send them."""
    try:
        connection = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
        start.wait()
        state = ""
        for subject, answer in steps:
            query = urllib.parse.urlencode({"answers": state, "subject": subject, "answer": answer})
            connection.request("GET", "/consult?" + query)
            reply = connection.getresponse()
            page = reply.read().decode("utf-8")
            if reply.status != 200:
                raise AssertionError("status %d: %s" % (reply.status, page[:200]))
            state += subject + "\t" + answer + "\n"
        for hypothesis, certainty in expected:
            shown = '<p class="hypothesis">%s</p><p>The certainty is: <span class="certainty">%s</span>'
            if shown % (hypothesis, certainty) not in page:
                raise AssertionError("the results page lacks %s %s" % (hypothesis, certainty))
        connection.close()
    except Exception as failure:  # every failure of a client is counted
        failures.append(repr(failure))


def main():
    voq, examples = sys.argv[1], sys.argv[2]
    clients = int(sys.argv[3]) if len(sys.argv) > 3 else 200
    rules = os.path.join(examples, "car.rul")
    answers_file = os.path.join(examples, "car.answers")
    expected = batch_results(voq, rules, answers_file)
    given = answers_of(answers_file)
    # The car example asks in the order of its answers file.
    steps = list(given.items())
    with Server(voq, rules) as server:
        port = urllib.parse.urlparse(server.url).port
        start = threading.Barrier(clients)
        failures = []
        threads = [threading.Thread(target=consultation,
                                    args=(port, steps, expected, start, failures))
                   for _ in range(clients)]
        began = time.monotonic()
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join(max(0, TIME_LIMIT - (time.monotonic() - began)))
        late = sum(thread.is_alive() for thread in threads)
        seconds = time.monotonic() - began
    print("%d consultations of %d requests in %.2f s: %d failed, %d unfinished"
          % (clients, len(steps), seconds, len(failures), late))
    for failure in failures[:5]:
        print("  " + failure)
    passed = clients - len(failures) - late
    print("%d passed, %d failed" % (passed, clients - passed))
    return 0 if passed == clients else 1


if __name__ == "__main__":
    sys.exit(main())
