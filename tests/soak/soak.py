#!/usr/bin/env python3
"""Soak of the voq program: scripted sessions of pseudo-random keys over every
menu entry with the example rule sets, and mutated `voq consult` runs whose
--record must replay.

    soak.py VOQ EXAMPLES [--sessions N] [--runs N] [--seed S]

A session passes when the program ends (status 0 or 3) within its time, with
no sanitizer report, and every rule file in its folder that no Edit may have
touched loads again. A consult run passes when it ends with a documented
status and, when it ended normally, the answers it recorded give the same
output again. Exits 1 on the first failure and keeps its folder.
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile

SANITIZER_STATUS = 86
ENV = dict(os.environ,
           ASAN_OPTIONS="exitcode=86:detect_leaks=1:abort_on_error=0",
           UBSAN_OPTIONS="exitcode=86:halt_on_error=1:print_stacktrace=1",
           VOQ_PRINT="true")  # Print hands the file to a program that does nothing
DOWN, UP = "<Down>", "<Up>"
# Keys of the dialogues, weighted by how often they are typed there.
DIALOGUE_KEYS = (["\n"] * 6 + ["y\n", "n\n", "w\n", "c\n", "r\n", "s\n", "a\n", "o\n", "f\n"] * 3 +
                 ["0.5\n", "-1\n", "2\n", "1e3\n", "abc\n", "h flu\n", "h the battery is flat\n"] * 2 +
                 ["<Esc>", "<F10>", "<BS>", "<Del>", "<Left>", "<Right>", "<Home>", "<End>",
                  "<PgUp>", "<PgDn>", UP, DOWN, "<Tab>", "<lt>", "<CtrlC>", " ", "x", "é", "#"])
EDIT_ENTRY = 6  # menu entries counted from 0: Edit is the seventh


def menu_entry(index):
    """Keys that choose a menu entry from the top of the menu."""
    return UP * 10 + DOWN * index + "\n"


def long_line(rng):
    return "".join(rng.choice("abcxyz 0123456789.-") for _ in range(rng.randint(100, 300))) + "\n"


def random_session(rng, keys_wanted):
    """A key script: menu entries with random dialogue keys between them."""
    parts, count, edited = [], 0, False
    while count < keys_wanted:
        entry = rng.choice([0, 1, 2, 3, 4, 4, 5, 5, 5, 6, 7, 8])  # no "End" before the end
        edited |= entry == EDIT_ENTRY
        parts.append(menu_entry(entry))
        for _ in range(rng.randint(1, 40)):
            key = long_line(rng) if rng.random() < 0.03 else rng.choice(DIALOGUE_KEYS)
            parts.append(key)
            count += 1
        parts.append("<Esc>")
    parts.append("<Esc>" * 3 + menu_entry(9))
    return "".join(parts), count, edited


def run(arguments, folder, stdin_bytes=b"", timeout=60):
    try:
        done = subprocess.run(arguments, cwd=folder, input=stdin_bytes, capture_output=True,
                              timeout=timeout, env=ENV)
    except subprocess.TimeoutExpired:
        return None
    return done


def fail(folder, what, output=b""):
    sys.stderr.write("soak: %s (kept in %s)\n%s\n" % (what, folder, output.decode(errors="replace")[-3000:]))
    sys.exit(1)


def rule_file_loads(voq, folder, name):
    done = run([voq, "consult", name], folder, b"", timeout=60)
    return done is not None and b"Load stopped" not in done.stderr and done.returncode != SANITIZER_STATUS


def soak_sessions(voq, examples, count, rng, keys_per_session):
    total_keys = 0
    for number in range(count):
        folder = tempfile.mkdtemp(prefix="voq-soak-session.")
        for name in os.listdir(examples):
            if name.endswith(".rul") or name == "voqshell.hlp":
                shutil.copy(os.path.join(examples, name), folder)
        keys, typed, edited = random_session(rng, keys_per_session)
        with open(os.path.join(folder, "keys"), "w", encoding="utf-8") as script:
            script.write(keys)
        done = run([voq, "--keys", "keys", "--screens", "/dev/null"], folder)
        if done is None:
            fail(folder, "session %d hangs" % number)
        if done.returncode not in (0, 3):
            fail(folder, "session %d ended with status %d" % (number, done.returncode), done.stderr)
        if not edited:
            for name in sorted(os.listdir(folder)):
                if name.endswith(".rul") and not rule_file_loads(voq, folder, name):
                    fail(folder, "session %d left %s, which does not load" % (number, name))
        total_keys += typed
        shutil.rmtree(folder)
    return total_keys


ANSWER_VALUES = ["y", "n", "Y", "w", "0.5", "-0.25", "2", "abc", "", "1e999", "\x1b", "c", "5",
                 "70", "1.8", "\\t", "#"]


def mutated_answers(rng, text):
    lines = [line for line in text.split("\n") if line]
    out = []
    for line in lines:
        roll = rng.random()
        if roll < 0.15:
            continue  # the question goes to the typed input
        if roll < 0.35 and "\t" in line:
            line = line.rsplit("\t", 1)[0] + "\t" + rng.choice(ANSWER_VALUES)
        elif roll < 0.40:
            out.append(line)
        out.append(line)
    rng.shuffle(out)
    return "\n".join(out) + "\n"


def mutated_rules(rng, data):
    data = bytearray(data)
    for _ in range(rng.randint(0, 2)):
        if data:
            data[rng.randrange(len(data))] = rng.choice(b'"(),\\x01 ')
    return bytes(data)


def soak_consult_runs(voq, examples, count, rng):
    cases = sorted(name[:-4] for name in os.listdir(examples) if name.endswith(".rul"))
    folder = tempfile.mkdtemp(prefix="voq-soak-consult.")
    for number in range(count):
        case = rng.choice(cases)
        with open(os.path.join(examples, case + ".rul"), "rb") as rules:
            data = rules.read()
        with open(os.path.join(folder, "rules.rul"), "wb") as rules:
            rules.write(mutated_rules(rng, data) if rng.random() < 0.2 else data)
        answers_path = os.path.join(examples, case + ".answers")
        with open(answers_path, encoding="utf-8") as answers:
            text = answers.read()
        with open(os.path.join(folder, "given.answers"), "w", encoding="utf-8") as answers:
            answers.write(mutated_answers(rng, text))
        typed = "".join(rng.choice(ANSWER_VALUES) + "\n" for _ in range(rng.randint(0, 30)))
        done = run([voq, "consult", "rules.rul", "--answers", "given.answers", "--record",
                    "record.answers"], folder, typed.encode())
        if done is None:
            fail(folder, "consult run %d hangs" % number)
        if done.returncode not in (0, 1, 2, 4, 5):
            fail(folder, "consult run %d ended with status %d" % (number, done.returncode),
                 done.stderr)
        if done.returncode != 0:
            continue
        replay = run([voq, "consult", "rules.rul", "--answers", "record.answers"], folder)
        if replay is None or replay.returncode != 0 or replay.stdout != done.stdout:
            fail(folder, "consult run %d does not replay from its record" % number,
                 (replay.stderr if replay else b""))
    shutil.rmtree(folder)
    return count


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("voq")
    parser.add_argument("examples")
    parser.add_argument("--sessions", type=int, default=20)
    parser.add_argument("--runs", type=int, default=40)
    parser.add_argument("--keys", type=int, default=300, help="keys per session")
    parser.add_argument("--seed", type=int, default=1)
    options = parser.parse_args()
    rng = random.Random(options.seed)
    voq = os.path.abspath(options.voq)
    examples = os.path.abspath(options.examples)
    keys = soak_sessions(voq, examples, options.sessions, rng, options.keys)
    runs = soak_consult_runs(voq, examples, options.runs, rng)
    print("soak: %d sessions (%d keys) and %d consult runs survived (seed %d)"
          % (options.sessions, keys, runs, options.seed))


if __name__ == "__main__":
    main()
