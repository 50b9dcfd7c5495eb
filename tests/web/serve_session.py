"""A voq serve process for one test: started on a free port of 127.0.0.1,
stopped with SIGTERM when the test ends, whatever the outcome."""
import os
import re
import signal
import subprocess


class Server:
    def __init__(self, voq, rules):
        self.process = subprocess.Popen(
            [voq, "serve", rules, "--port", "0", "--host", "127.0.0.1"],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        found = re.search(r"http://127\.0\.0\.1:\d+/", line)
        if not found:
            self.process.kill()
            raise RuntimeError("voq serve did not start: " + line + self.process.stderr.read())
        self.url = found.group(0)

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.process.send_signal(signal.SIGTERM)
        try:
            status = self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise
        if status != 0 and exception[0] is None:
            raise RuntimeError("voq serve ended with status %d" % status)


def answers_of(path):
    """The answers of an answers file, TEXT -> ANSWER, in file order."""
    answers = {}
    with open(path, encoding="utf-8") as file:
        for line in file:
            line = line.rstrip("\n")
            if line and not line.startswith("#"):
                text, answer = line.rsplit("\t", 1)
                answers[text] = answer
    return answers


def batch_results(voq, rules, answers_file):
    """voq consult RULES --answers FILE: the HYPOTHESIS<TAB>CERTAINTY lines."""
    done = subprocess.run([voq, "consult", rules, "--answers", answers_file],
                          capture_output=True, text=True, stdin=subprocess.DEVNULL, check=True)
    return [tuple(line.split("\t")) for line in done.stdout.splitlines()]


def environment_is_root():
    return os.geteuid() == 0
