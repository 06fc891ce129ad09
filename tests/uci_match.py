#!/usr/bin/env python3
"""Crazyhouse games between two UCI engines, played as a UCI interface plays them.

    uci_match.py ENGINE [--opponent fsf|PATH] [--games N] [--seconds S]
        [--increment I] [--depth D] [--out DIR]

The games are match.py's: both engines get "uci", "setoption name
UCI_Variant value crazyhouse", then "ucinewgame" and "isready" before every
game and, for every move, "position startpos moves ..." and "go wtime W btime
B winc I binc I" (with --depth, "... depth D": both engines then end each
search at that depth, whatever the clocks). The clocks are the referee's
own: a move's time runs from its "go" to its "bestmove". ENGINE plays white
in odd games, black in even ones.

Every move is checked against Fairy-Stockfish's own move list, asked over
UCI in a separate process. A game ends at a mate, a stalemate, a threefold
repetition, the fifty-move rule or MAX_PLIES plies, a fallen flag, or an
illegal move. Every line ENGINE writes after its "uciok" must be a UCI line,
and every move it names must be written as UCI writes moves. Each game goes
to OUT/game-NNN.txt, the summary to standard output.

Exit status: 0 when ENGINE played only legal moves, never lost on time and
wrote nothing but UCI lines; 1 otherwise; 77 when fairy-stockfish (the
checker) or the opponent is missing.
"""

import argparse
import os
import shlex
import sys

sys.dont_write_bytecode = True  # no byte-code beside the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from match import Game  # noqa: E402
from referee import FSF, EngineCommand, Process, normal_move  # noqa: E402

MAX_PLIES = 300
UCI_LINES = ("id ", "option name ", "info ", "bestmove ")
UCI_WORDS = ("uciok", "readyok")
FAULTS = ("time", "illegal", "ended")  # the ends of a game that the loser is to blame for


class UciOnlyProcess(Process):
    """An engine's process that notes what a UCI interface would not read once "uciok" came:
    lines of no UCI kind, and moves not written as UCI writes them (castling as the king's move,
    a drop with a capital, a promotion with a small letter)."""

    def __init__(self, argv, workdir):
        self.after_handshake, self.stray, self.odd_moves = False, [], []
        super().__init__(argv, workdir)

    def deliver(self, when, line):
        if line is not None and self.after_handshake:
            self.check(line)
        self.after_handshake = self.after_handshake or line == "uciok"
        super().deliver(when, line)

    def check(self, line):
        if not (line.startswith(UCI_LINES) or line in UCI_WORDS):
            self.stray.append(line)
        words = line.split()
        if words[:1] == ["bestmove"] and len(words) > 1 and normal_move(words[1], 0) != words[1]:
            self.odd_moves.append(words[1])


def write_record(game, out):
    """OUT/game-NNN.txt: the players, every move with its time and the clock after it, the result."""
    record = ["White: %s" % game.entrants[0].name, "Black: %s" % game.entrants[1].name]
    for ply, (move, used, clock) in enumerate(zip(game.moves, game.used, game.clocks_after)):
        record.append("%3d. %-6s %s %6.0f ms, clock %7.0f" % (ply // 2 + 1, move, game.entrants[ply % 2].name, used,
                                                            clock))
    record.append("Result: %s (%s)" % (game.result, game.reason))
    with open(os.path.join(out, "game-%03d.txt" % game.number), "w") as f:
        f.write("\n".join(record) + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("engine")
    parser.add_argument("--opponent", default="fsf")
    parser.add_argument("--games", type=int, default=2)
    parser.add_argument("--seconds", type=float, default=5)
    parser.add_argument("--increment", type=float, default=0.1)
    parser.add_argument("--depth", type=int, default=None)
    parser.add_argument("--out", default="uci-match")
    args = parser.parse_args()
    opponent = FSF if args.opponent == "fsf" else args.opponent
    for needed in (FSF, opponent):
        if not os.access(needed, os.X_OK):
            print("SKIPPED: %s is missing (Debian package fairy-stockfish)" % needed)
            return 77
    os.makedirs(args.out, exist_ok=True)
    entrants = [EngineCommand(shlex.quote(os.path.abspath(args.engine)), "uci", os.path.basename(args.engine).capitalize()),
             EngineCommand(shlex.quote(opponent), "uci",
                        "Fairy-Stockfish" if args.opponent == "fsf" else os.path.basename(opponent))]
    entrants[0].process_kind = UciOnlyProcess
    for entrant in entrants:
        entrant.depth = args.depth
    clock = (int(args.seconds * 1000), int(args.increment * 1000))
    failures, score, stray, odd_moves = [], 0.0, [], []
    for number in range(1, args.games + 1):
        ours = 0 if number % 2 == 1 else 1  # our colour
        game = Game(number, 0, [], entrants if ours == 0 else entrants[::-1], [clock, clock], MAX_PLIES // 2).run()
        write_record(game, args.out)
        score += game.score_of(ours)
        stray += game.engines[ours].process.stray
        odd_moves += game.engines[ours].process.odd_moves
        print("game %d: %s (white) - %s (black) %s after %d plies: %s" % (
            number, game.entrants[0].name, game.entrants[1].name, game.result, len(game.moves), game.reason))
        if game.loser == ours and game.kind in FAULTS:
            failures.append("game %d: %s" % (number, game.reason))
    if stray:
        failures.append("lines a UCI interface does not read: %s" % stray[:5])
    if odd_moves:
        failures.append("moves not written as UCI writes them: %s" % odd_moves[:5])
    print("%s scored %.1f/%d against %s" % (entrants[0].name, score, args.games, entrants[1].name))
    for failure in failures:
        print("FAILED: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
