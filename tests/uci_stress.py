#!/usr/bin/env python3
"""Bursts of random and malformed UCI lines into the running engine.

    uci_stress.py ENGINE [--seed N] [--bursts N]

After the handshake the engine gets bursts of one to six lines, drawn from a
seeded generator: positions from tests/data/perft.tsv, some with characters
changed, with move lists of legal, illegal and malformed moves; "go" with
every kind of word and number (too large, negative, missing), searches that
end at once and infinite ones; options with odd names and values; bytes of
any value; overlong lines; and the other commands. Half the bursts end with
"stop". After each burst the engine must answer "isready" with "readyok"
within a few seconds, and every line it writes after "uciok" must be a UCI
line. Exit status 0 when it does, 1 when it does not (the burst is printed).
"""

import argparse
import os
import queue
import random
import subprocess
import sys
import tempfile
import threading
import time

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "perft.tsv")
ANSWER_SECONDS = 10  # a slow (sanitized) build under load included
UCI_LINES = (b"id ", b"option name ", b"info ", b"bestmove ", b"Nodes searched: ")
UCI_WORDS = (b"uciok\n", b"readyok\n")
MOVES = ["e2e4", "e7e5", "g1f3", "b8c6", "N@f3", "n@e4", "P@a1", "e7e8q", "a7a8N", "e1g1", "0000", "zz", "e9e4",
         "@@@@", "Q@", "h7h8=Q", "e2e4e5", "O-O"]
GO_WORDS = ["wtime", "btime", "winc", "binc", "movestogo", "movetime", "depth", "nodes", "infinite", "ponder", "mate",
            "searchmoves"]
NUMBERS = ["0", "1", "5", "20", "100", "-5", "999999999999999999999", "2147483648", "50", "x"]
OPTIONS = ["UCI_Variant", "Hash", "Ponder", "Clear Hash", "hash", "uci_variant", "Style", "", "name value"]
VALUES = ["", " value", " value crazyhouse", " value bughouse", " value 16", " value 17", " value -1",
          " value 99999999", " value true", " value x"]
OTHERS = ["uci", "isready", "ucinewgame", "stop", "ponderhit", "debug on", "register later", "position", "go",
          "setoption", "xyzzy", "", "position startpos moves", "go perft 2"]


class Lines:
    def __init__(self, rng):
        self.rng = rng
        with open(DATA) as table:
            self.fens = [row.split("\t")[1] for row in table.read().splitlines()[1:]]

    def moves(self, most):
        return " ".join(self.rng.choice(MOVES) for _ in range(self.rng.randint(0, most)))

    def position(self):
        fen = self.rng.choice(self.fens)
        if self.rng.random() < 0.3:
            fen = "".join(c if self.rng.random() > 0.05 else self.rng.choice("[]~/12345678kqrbnpKQRBNP -w") for c in fen)
        return "position fen " + fen + (" moves " + self.moves(8) if self.rng.random() < 0.6 else "")

    def go(self):
        words = ["go"]
        for _ in range(self.rng.randint(0, 5)):
            word = self.rng.choice(GO_WORDS)
            words.append(word)
            if word not in ("infinite", "ponder") and self.rng.random() < 0.9:
                words.append(self.rng.choice(NUMBERS))
        if "infinite" not in words and "ponder" not in words and self.rng.random() < 0.5:
            words += ["movetime", "30"]
        return " ".join(words)

    def line(self):
        r = self.rng.random()
        if r < 0.25:
            return self.position()
        if r < 0.4:
            return "position startpos moves " + self.moves(10)
        if r < 0.6:
            return self.go()
        if r < 0.7:
            return "setoption name " + self.rng.choice(OPTIONS) + self.rng.choice(VALUES)
        if r < 0.75:
            return "".join(chr(self.rng.randint(1, 255)) for _ in range(self.rng.randint(0, 60))).replace("\n", " ")
        if r < 0.77:
            return "x" * self.rng.randint(500, 9000)
        return self.rng.choice(OTHERS)


class Engine:
    def __init__(self, command, workdir):
        self.proc = subprocess.Popen([command], cwd=workdir, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE)
        self.lines = queue.Queue()
        self.handshaken = False
        self.best_moves = self.notices = 0
        threading.Thread(target=lambda: [self.lines.put(line) for line in self.proc.stdout], daemon=True).start()

    def send(self, data):
        self.proc.stdin.write(data)
        self.proc.stdin.flush()

    def answer_ready(self):
        """None when readyok came, else what went wrong."""
        deadline = time.monotonic() + ANSWER_SECONDS
        while time.monotonic() < deadline:
            try:
                line = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                break
            if self.handshaken and not (line.startswith(UCI_LINES) or line in UCI_WORDS):
                return "a line a UCI interface does not read: %r" % line[:200]
            self.best_moves += line.startswith(b"bestmove ")
            self.notices += line.startswith(b"info string ")
            if line == b"uciok\n":
                self.handshaken = True
            if line == b"readyok\n":
                return None
        return "no readyok within %d s (exit status %s)" % (ANSWER_SECONDS, self.proc.poll())


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("engine")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--bursts", type=int, default=100)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    lines = Lines(rng)
    with tempfile.TemporaryDirectory(prefix="uci-stress.") as workdir:
        engine = Engine(os.path.abspath(args.engine), workdir)
        engine.send(b"uci\nisready\n")
        failure = engine.answer_ready()
        burst, number = b"", 0
        for number in range(args.bursts):
            if failure:
                break
            burst = b"".join(lines.line().encode("latin-1") + b"\n" for _ in range(rng.randint(1, 6)))
            if rng.random() < 0.5:
                burst += b"stop\n"
            engine.send(burst + b"isready\n")
            failure = engine.answer_ready()
        engine.send(b"stop\nquit\n")
        try:
            engine.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            engine.proc.kill()
            failure = failure or "no end after quit"
        errors = engine.proc.stderr.read().decode(errors="replace")
    if failure or errors:
        print("FAILED after burst %d: %s\n%s\nstandard error: %s" % (number, failure, burst[:600], errors[:3000]))
        return 1
    print("%d bursts (seed %d): every one answered, nothing but UCI lines; %d best moves, %d info strings" % (
        args.bursts, args.seed, engine.best_moves, engine.notices))
    return 0


if __name__ == "__main__":
    sys.exit(main())
