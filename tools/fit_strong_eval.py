#!/usr/bin/env python3
"""Fits the weights of the strong style's hand-made evaluation to training positions.

    fit_strong_eval.py --engine build/tarnwick --data FILE [FILE ...]
        [--variant bughouse] [--lambda 0.25] [--epochs 300] [--out weights.txt]

Reads training records (tools/netdata.py: the records that
tests/bughouse_referee.py --positions writes, with scores given by
tools/label_positions.py, or those of tools/datagen.py) of one variant and
keeps the quiet ones (not in the first plies, the move played no capture,
no promotion and no drop that checks nothing: the move is a quiet move or
any drop). The engine's "evalterms" gives each position's terms; the model
is the evaluation itself,

    white's score = hand penalty + sum(linear weight x term)
                    + cost(black king's terms) - cost(white king's terms),
    cost = min(max(sum(king weight x term), 0), 3000)^2 / 1024,

and the fit minimises the squared difference between its expected score
(logistic, 400 per factor ten, the scale of the earlier fit) and the target

    LAMBDA * expected score of the search's score + (1 - LAMBDA) * result

for White, with a light pull towards the starting weights (the engine's
present ones, read from src/eval/strong_weights.cpp), and keeps the king
weights of what threatens a king (held pieces, attacks, weak
squares, holes, checks, contact drops) at zero or above. Every tenth
game-sized block of positions goes to validation; each epoch prints the
training and validation loss, and the weights kept are those of the epoch
with the lowest validation loss, written as the C++ initialiser of
strong_weights.cpp.

Needs Debian's python3-torch and python3-numpy (run it with /usr/bin/python3).
"""

import argparse
import math
import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import netdata  # noqa: E402

LINEAR_TERMS = 16
KING_TERMS = 20
# King terms whose weights stay at zero or above: what threatens a king.
THREAT_TERMS = [1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16]
MAX_DANGER = 3000
DANGER_DIVISOR = 1024
SKIPPED_PLIES = 8  # the opening's moves say little about a position
WEIGHTS_FILE = os.path.join(HERE, "..", "src", "eval", "strong_weights.cpp")


def start_weights(variant):
    """The engine's present weights of the variant, from strong_weights.cpp (bughouse's may be the
    crazyhouse ones)."""
    text = open(WEIGHTS_FILE).read()
    name = "kStrongWeights" if variant == "crazyhouse" else "kStrongBughouseWeights"
    block = re.search(name + r" = \{\s*\{([^}]*)\},\s*\{([^}]*)\}", text)
    if not block:
        block = re.search(r"kStrongWeights = \{\s*\{([^}]*)\},\s*\{([^}]*)\}", text)
    linear = [int(x) for x in block.group(1).replace("\n", " ").split(",")]
    king = [int(x) for x in block.group(2).replace("\n", " ").split(",")]
    king += [0] * (KING_TERMS - len(king))
    return linear, king


def ply_of(fen):
    fields = fen.split()
    move_number = int(fields[5]) if len(fields) > 5 and fields[5].isdigit() else 1
    return 2 * (move_number - 1) + (1 if len(fields) > 1 and fields[1] == "b" else 0)


def is_quiet(record):
    """The move played took nothing and promoted nothing: the position is no exchange half made."""
    move = record.move
    if len(move) < 4 or move[1] == "@":
        return len(move) >= 4
    if len(move) == 5:
        return False
    position = netdata.parse_fen(record.fen)
    target = "abcdefgh".index(move[2]) * 8 + int(move[3]) - 1
    occupied = {square for square, _, _ in position.pieces}
    return target not in occupied


def read_positions(paths, variant):
    records = []
    for path in netdata.data_files(paths):
        records += [r for r in netdata.read_records(path) if r.variant == variant]
    kept = [r for r in records if ply_of(r.fen) >= SKIPPED_PLIES and is_quiet(r)]
    print("%d records, %d kept as quiet" % (len(records), len(kept)), flush=True)
    return kept


def terms_of(engine, variant, records):
    """The engine's terms of every position: hand penalty, linear terms, white king's, black king's."""
    fens = "".join(r.fen + "\n" for r in records)
    out = subprocess.run([engine, "evalterms", variant], input=fens, capture_output=True, text=True, check=True)
    rows = out.stdout.split("\n")[:len(records)]
    kept, values = [], []
    for record, row in zip(records, rows):
        if row == "error":
            continue
        numbers = [int(x) for x in row.split()]
        if len(numbers) != 1 + LINEAR_TERMS + 2 * KING_TERMS:
            raise RuntimeError("the engine's terms do not match this fitter: %d numbers" % len(numbers))
        kept.append(record)
        values.append(numbers)
    return kept, values


def expected(score_white):
    return 1.0 / (1.0 + 10.0 ** (-score_white / 400.0))


def fit(args):
    import numpy as np
    import torch

    torch.set_num_threads(args.threads)
    records = read_positions(args.data, args.variant)
    records, values = terms_of(args.engine, args.variant, records)
    data = torch.tensor(np.array(values, dtype=np.float32))
    hand_penalty = data[:, 0]
    linear_terms = data[:, 1:1 + LINEAR_TERMS]
    white_king = data[:, 1 + LINEAR_TERMS:1 + LINEAR_TERMS + KING_TERMS]
    black_king = data[:, 1 + LINEAR_TERMS + KING_TERMS:]
    result = torch.tensor([r.result for r in records], dtype=torch.float32)
    score_white = torch.tensor([r.score if r.fen.split()[1] == "w" else -r.score for r in records],
                               dtype=torch.float32)
    target = args.lambda_ * torch.tensor([expected(float(s)) for s in score_white]) + (1 - args.lambda_) * result
    block = torch.arange(len(records)) // 60  # about one game's moves of one board
    validation = block % 10 == 9
    training = ~validation

    linear0, king0 = start_weights(args.variant)
    start_linear = torch.tensor(linear0, dtype=torch.float32)
    start_king = torch.tensor(king0, dtype=torch.float32)
    w_linear = start_linear.clone().requires_grad_(True)
    w_king = start_king.clone().requires_grad_(True)
    threats = torch.zeros(KING_TERMS, dtype=torch.bool)
    threats[THREAT_TERMS] = True

    def cost(king_terms):
        danger = torch.clamp(king_terms @ w_king, 0, MAX_DANGER)
        return danger * danger / DANGER_DIVISOR

    def loss_of(mask, against=None):
        score = hand_penalty[mask] + linear_terms[mask] @ w_linear + cost(black_king[mask]) - cost(white_king[mask])
        predicted = 1.0 / (1.0 + torch.pow(10.0, -score / 400.0))
        return torch.mean((predicted - (target if against is None else against)[mask]) ** 2)

    optimiser = torch.optim.Adam([w_linear] if args.linear_only else [w_linear, w_king], lr=args.rate)
    with torch.no_grad():
        best = (loss_of(validation).item(), 0, w_linear.clone(), w_king.clone())
        print("start: training loss %.6f, validation loss %.6f (against the results alone %.6f)" %
              (loss_of(training).item(), best[0], loss_of(validation, result).item()), flush=True)
    for epoch in range(1, args.epochs + 1):
        optimiser.zero_grad()
        pull = args.pull * (torch.sum((w_linear - start_linear) ** 2) + torch.sum((w_king - start_king) ** 2))
        loss = loss_of(training)
        (loss + pull).backward()
        optimiser.step()
        with torch.no_grad():
            w_king[threats] = torch.clamp(w_king[threats], min=0)
        with torch.no_grad():
            checked = loss_of(validation).item()
            if checked < best[0]:
                best = (checked, epoch, w_linear.clone(), w_king.clone())
            if epoch % args.report == 0 or epoch == args.epochs:
                print("epoch %d: training loss %.6f, validation loss %.6f (against the results alone %.6f)" %
                      (epoch, loss.item(), checked, loss_of(validation, result).item()), flush=True)
    # The weights of the epoch that did best on the validation positions.
    _, best_epoch, w_linear, w_king = best
    with torch.no_grad():
        print("kept epoch %d: validation loss %.6f (against the results alone %.6f)" %
              (best_epoch, loss_of(validation).item(), loss_of(validation, result).item()))
    linear = [int(round(x)) for x in w_linear.tolist()]
    king = [int(round(x)) for x in w_king.tolist()]
    text = "    {%s},\n    {%s},\n" % (", ".join(map(str, linear)), ", ".join(map(str, king)))
    print(text, end="")
    if args.out:
        with open(args.out, "w") as out:
            out.write("// %d positions (%d for validation), lambda %.2f, epoch %d of %d\n" %
                      (len(records), int(validation.sum()), args.lambda_, best_epoch, args.epochs))
            out.write(text)


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--engine", default=os.path.join(HERE, "..", "build", "tarnwick"))
    p.add_argument("--data", nargs="+", required=True, help="data files or directories of them")
    p.add_argument("--variant", default="bughouse", choices=netdata.VARIANTS)
    p.add_argument("--lambda", dest="lambda_", type=float, default=0.25,
                   help="the search score's share of the target, the game's result's the rest")
    p.add_argument("--epochs", type=int, default=400)
    p.add_argument("--rate", type=float, default=1.0, help="Adam's step size, in weight units")
    p.add_argument("--pull", type=float, default=1e-7, help="the pull towards the starting weights")
    p.add_argument("--threads", type=int, default=4)
    p.add_argument("--linear-only", action="store_true", help="fit the linear weights only, the king's stay")
    p.add_argument("--report", type=int, default=25, help="a loss line every this many epochs")
    p.add_argument("--out", help="also write the weights to this file")
    fit(p.parse_args())


if __name__ == "__main__":
    main()
