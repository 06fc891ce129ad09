#!/usr/bin/env python3
"""Crazyhouse games between two UCI engines, played as a UCI interface plays them.

    uci_match.py ENGINE [--opponent fsf|PATH] [--games N] [--seconds S]
        [--increment I] [--out DIR]

Both engines get "uci", "setoption name UCI_Variant value crazyhouse" and
"isready", then "ucinewgame" before every game and, for every move,
"position startpos moves ..." and "go wtime W btime B winc I binc I". The
clocks are the match's own: a move's time runs from its "go" to its
"bestmove". ENGINE plays white in odd games, black in even ones.

Every move is checked against Fairy-Stockfish's own move list, asked over
UCI in a separate process (the rules checker of bughouse_referee.py). A game
ends when the side to move has no legal move (a mate; a stalemate
is scored as one), a threefold repetition or
MAX_PLIES plies (draws), a fallen flag, or an illegal move. Every line
ENGINE writes after its "uciok" must be a UCI line. Each game goes to
OUT/game-NNN.txt, the summary to standard output.

Exit status: 0 when ENGINE played only legal moves, never lost on time and
wrote nothing but UCI lines; 1 otherwise; 77 when fairy-stockfish (the
checker) or the opponent is missing.
"""

import argparse
import os
import queue
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bughouse_referee import FSF, START_FEN, RulesChecker  # noqa: E402

MAX_PLIES = 300
UCI_LINES = ("id ", "option name ", "info ", "bestmove ")
UCI_WORDS = ("uciok", "readyok")


class UciEngine:
    """One engine over UCI, its output read by a thread into a queue."""

    def __init__(self, command, workdir):
        self.proc = subprocess.Popen([command], cwd=workdir, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.lines = queue.Queue()
        self.after_handshake = False
        self.stray = []  # lines after uciok that a UCI interface would not read
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        for line in self.proc.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def read_until(self, prefix, timeout):
        """The line that starts with prefix, or None when the time runs out or the engine ends."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                line = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                return None
            if line is None:
                return None
            if self.after_handshake and not (line.startswith(UCI_LINES) or line in UCI_WORDS):
                self.stray.append(line)
            if line.startswith(prefix):
                if line == "uciok":
                    self.after_handshake = True
                return line

    def start(self):
        self.send("uci")
        if self.read_until("uciok", 10) is None:
            raise RuntimeError("no uciok")
        self.send("setoption name UCI_Variant value crazyhouse")
        self.sync()

    def sync(self):
        self.send("isready")
        if self.read_until("readyok", 10) is None:
            raise RuntimeError("no readyok")

    def close(self):
        try:
            self.send("quit")
            self.proc.wait(timeout=2)
        except Exception:
            self.proc.kill()


def position_key(fen):
    """The position without the move counters, for repetitions."""
    return " ".join(fen.split()[:4])


def play_game(number, engines, names, checker, seconds, increment, out):
    """engines[0] plays white. Returns (result, reason, index of the engine at fault or None)."""
    clocks = [seconds * 1000.0, seconds * 1000.0]
    inc_ms = int(increment * 1000)
    fen, moves, seen = START_FEN, [], {}
    record = ["White: %s" % names[0], "Black: %s" % names[1]]
    for engine in engines:
        engine.send("ucinewgame")
        engine.sync()
    result = None
    while result is None:
        side = len(moves) % 2
        legal = checker.legal_moves(fen)
        if not legal:  # a stalemate, rare with pieces to drop, is scored as a mate here
            result = ("0-1" if side == 0 else "1-0", "no legal move (mate or stalemate)", None)
            break
        seen[position_key(fen)] = seen.get(position_key(fen), 0) + 1
        if seen[position_key(fen)] >= 3:
            result = ("1/2-1/2", "threefold repetition", None)
            break
        if len(moves) >= MAX_PLIES:
            result = ("1/2-1/2", "%d plies" % MAX_PLIES, None)
            break
        engine = engines[side]
        engine.send("position startpos" + (" moves " + " ".join(moves) if moves else ""))
        engine.send("go wtime %d btime %d winc %d binc %d" % (max(clocks[0], 1), max(clocks[1], 1), inc_ms, inc_ms))
        started = time.monotonic()
        line = engine.read_until("bestmove", clocks[side] / 1000.0 + 2.0)
        used = (time.monotonic() - started) * 1000.0
        loser = "0-1" if side == 0 else "1-0"
        if line is None:
            result = (loser, "%s gave no move (its flag fell)" % names[side], side)
            break
        clocks[side] -= used
        if clocks[side] < 0:
            result = (loser, "%s lost on time (%.0f ms over)" % (names[side], -clocks[side]), side)
            break
        clocks[side] += inc_ms
        move = line.split()[1] if len(line.split()) > 1 else ""
        record.append("%3d. %-6s %s %6.0f ms, clock %7.0f" % (len(moves) // 2 + 1, move, names[side], used,
                                                            clocks[side]))
        if move not in legal:
            result = (loser, "%s played the illegal move %s in %s" % (names[side], move, fen), side)
            break
        moves.append(move)
        fen = checker.play(fen, move)
    record.append("Result: %s (%s)" % result[:2])
    with open(os.path.join(out, "game-%03d.txt" % number), "w") as f:
        f.write("\n".join(record) + "\n")
    return result, len(moves)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("engine")
    parser.add_argument("--opponent", default="fsf")
    parser.add_argument("--games", type=int, default=2)
    parser.add_argument("--seconds", type=float, default=5)
    parser.add_argument("--increment", type=float, default=0.1)
    parser.add_argument("--out", default="uci-match")
    args = parser.parse_args()
    opponent = FSF if args.opponent == "fsf" else args.opponent
    for needed in (FSF, opponent):
        if not os.access(needed, os.X_OK):
            print("SKIPPED: %s is missing (Debian package fairy-stockfish)" % needed)
            return 77
    os.makedirs(args.out, exist_ok=True)
    names = [os.path.basename(args.engine).capitalize(),
             "Fairy-Stockfish" if args.opponent == "fsf" else os.path.basename(opponent)]
    checker = RulesChecker()
    engines = []
    failures, score = [], 0.0
    try:
        for index, command in enumerate((os.path.abspath(args.engine), opponent)):
            workdir = os.path.join(args.out, "engine-%d" % index)
            os.makedirs(workdir, exist_ok=True)
            engines.append(UciEngine(command, workdir))
            engines[-1].start()
        for number in range(1, args.games + 1):
            ours_white = number % 2 == 1
            order = [0, 1] if ours_white else [1, 0]
            (result, reason, fault), plies = play_game(number, [engines[i] for i in order],
                                                       [names[i] for i in order], checker, args.seconds,
                                                       args.increment, args.out)
            ours_won = result == ("1-0" if ours_white else "0-1")
            score += 1.0 if ours_won else 0.5 if result == "1/2-1/2" else 0.0
            print("game %d: %s (white) - %s (black) %s after %d plies: %s" % (
                number, names[order[0]], names[order[1]], result, plies, reason))
            if fault is not None and order[fault] == 0:
                failures.append("game %d: %s" % (number, reason))
    finally:
        for engine in engines:
            engine.close()
        checker.close()
    if engines and engines[0].stray:
        failures.append("lines a UCI interface does not read: %s" % engines[0].stray[:5])
    print("%s scored %.1f/%d against %s" % (names[0], score, args.games, names[1]))
    for failure in failures:
        print("FAILED: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
