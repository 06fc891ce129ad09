#!/usr/bin/env python3
"""Writes balanced crazyhouse openings for match.py, chosen and checked by Fairy-Stockfish.

An opening is PLIES plies from the start position; each ply is a random
choice among Fairy-Stockfish's best CHOICES moves at depth 9 that score
within SPREAD centipawns of its best one, so that the openings are varied
but sensible. An opening is kept when a search of depth DEPTH scores its
last position within BALANCE centipawns of even and no other opening
reached the same position. Each line of the output is the moves, then "#",
the FEN and the score (centipawns for the side to move).

    make_openings.py [--count 60] [--plies 8] [--depth 16] [--seed 1] > tools/openings.txt
"""

import argparse
import random
import sys

sys.dont_write_bytecode = True  # no byte-code beside the sources
import referee  # noqa: E402

CHOICES = 4
SPREAD = 30
BALANCE = 50
MATE_SCORE = 100000


def uci_engine():
    fsf = referee.UciEngine(referee.Process([referee.FSF]))
    fsf.start()
    return fsf.process


def scored_moves(fsf, moves, depth, choices):
    """{move: centipawns for the side to move} from the last iteration of a MultiPV search."""
    fsf.send("setoption name MultiPV value %d" % choices)
    fsf.send("position startpos moves " + " ".join(moves))
    fsf.send("go depth %d" % depth)
    lines, _ = fsf.wait_for("bestmove", 600)
    scores = {}
    for line in lines:
        words = line.split()
        if "multipv" not in words or "pv" not in words or int(words[words.index("depth") + 1]) != depth:
            continue
        kind, value = words[words.index("score") + 1:words.index("score") + 3]
        cp = int(value) if kind == "cp" else (MATE_SCORE if int(value) > 0 else -MATE_SCORE)
        scores[words[words.index("pv") + 1]] = cp
    return scores


def random_opening(fsf, plies, rng):
    moves = []
    for _ in range(plies):
        scores = scored_moves(fsf, moves, 9, CHOICES)
        best = max(scores.values())
        moves.append(rng.choice(sorted(m for m, cp in scores.items() if cp >= best - SPREAD)))
    return moves


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--count", type=int, default=60)
    parser.add_argument("--plies", type=int, default=8)
    parser.add_argument("--depth", type=int, default=16)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    rng, fsf, rules, seen = random.Random(args.seed), uci_engine(), referee.Rules(), set()
    print("# %d crazyhouse openings of %d plies, written by tools/make_openings.py --count %d --plies %d "
          "--depth %d --seed %d" % (args.count, args.plies, args.count, args.plies, args.depth, args.seed))
    print("# Each ply one of Fairy-Stockfish's best %d moves at depth 9 within %d cp of its best; kept when its "
          "depth-%d score of the last position is within %d cp of even." % (CHOICES, SPREAD, args.depth, BALANCE))
    print("# Each line: the moves from the start, then the FEN and that score for the side to move.")
    while len(seen) < args.count:
        moves = random_opening(fsf, args.plies, rng)
        fen, _ = rules.after(referee.START_FEN, moves)
        position = referee.position_key(fen)
        if position in seen:
            continue
        score = max(scored_moves(fsf, moves, args.depth, 1).values())
        if abs(score) <= BALANCE:
            seen.add(position)
            print("%s # %s ; %+d cp at depth %d" % (" ".join(moves), fen, score, args.depth), flush=True)
        print("%d of %d: %s %+d" % (len(seen), args.count, " ".join(moves), score), file=sys.stderr)
    fsf.close()
    rules.close()


if __name__ == "__main__":
    main()
