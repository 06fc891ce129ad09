#!/usr/bin/env python3
"""Checks the trainer: its inputs, training that resumes, and the network file it writes.

    trainnet_test.py

The inputs of each perspective must be the mirror of the other's and a
position with the board turned over and the colours exchanged must give the
side to move the same inputs; a small training must lower its loss and give
the same weights whether it ran at once or was stopped and resumed; the
network file must have its size, header and checksum, and the integer
arithmetic of the engine (as the trainer computes it) must stay within a
few centipawns of the float model. Exit 77 without torch (python3-torch).
"""

import os
import random
import shutil
import struct
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # no byte-code beside the sources
import netdata  # noqa: E402
import trainnet  # noqa: E402

failures = []


def expect(condition, text):
    if not condition:
        failures.append(text)
        print("FAIL: " + text, flush=True)


def turned_over(fen):
    """The position with the board turned over, the colours exchanged and the other side to move."""
    fields = fen.split()
    placement, _, holdings = fields[0].partition("[")
    ranks = placement.split("/")[::-1]
    return "%s[%s %s - - 0 1" % ("/".join(r.swapcase() for r in ranks), holdings.swapcase(),
                                 "b" if fields[1] == "w" else "w")


def files_turned(fen):
    """The position with the board's files turned round (a to h)."""
    placement, _, rest = fen.partition("[")
    ranks = []
    for rank in placement.split("/"):
        squares = []
        for c in rank:
            if c.isdigit():
                squares += ["1"] * int(c)
            elif c == "~":
                squares[-1] += "~"
            else:
                squares.append(c)
        ranks.append("".join(squares[::-1]))
    return "/".join(ranks) + "[" + rest


def check_inputs():
    mirror, flip = trainnet.mirror_table(), trainnet.file_flip_table()
    expect(list(flip[flip]) == list(range(trainnet.INPUTS + 1)), "turning the files round twice is not the identity")
    for variant, fen in trainnet.CHECK_POSITIONS:
        position = netdata.parse_fen(fen)
        white, black = trainnet.inputs_of(position, variant, 0), trainnet.inputs_of(position, variant, 1)
        expect(sorted(mirror[white]) == sorted(black), "the mirror table and Black's inputs differ for %s" % fen)
        expect(len(set(white)) == len(white) and all(0 <= i < trainnet.INPUTS for i in white),
               "an input twice or out of range in %s" % fen)
        flipped = netdata.parse_fen(files_turned(fen))
        expect(sorted(flip[white]) == sorted(trainnet.inputs_of(flipped, variant, 0)),
               "the file-turning table and the turned position's inputs differ for %s" % fen)
        other = netdata.parse_fen(turned_over(fen))
        expect(sorted(trainnet.inputs_of(position, variant, position.side)) ==
               sorted(trainnet.inputs_of(other, variant, other.side)), "the turned-over %s differs" % fen)
    expect(list(mirror[mirror]) == list(range(trainnet.INPUTS + 1)), "mirroring twice is not the identity")


def material_score(fen):
    """A made-up score to learn: the material on the board and in hand, from the side to move."""
    values = {"p": 100, "n": 300, "b": 300, "r": 450, "q": 900, "k": 0}
    position = netdata.parse_fen(fen)
    total = sum(values[l.lower()] * (1 if l.isupper() else -1) for _, l, _ in position.pieces)
    total += sum(values[l.lower()] * n * (1 if l.isupper() else -1) for l, n in position.hands.items())
    return total if position.side == 0 else -total


def random_positions(count, seed):
    """Positions with pieces taken off the board at random into the hands."""
    rng = random.Random(seed)
    records = []
    for _ in range(count):
        _, fen = rng.choice(trainnet.CHECK_POSITIONS[:10])
        position = netdata.parse_fen(fen)
        board = {sq: l + ("~" if p else "") for sq, l, p in position.pieces}
        hands = dict(position.hands)
        for square in rng.sample(sorted(board), 4):
            letter = board[square][0]
            if letter.upper() != "K":
                del board[square]
                hands[letter] = hands.get(letter, 0) + 1
        rows = []
        for rank in range(7, -1, -1):
            row, empty = "", 0
            for file in range(8):
                piece = board.get(file * 8 + rank)
                if piece:
                    row += (str(empty) if empty else "") + piece
                    empty = 0
                else:
                    empty += 1
            rows.append(row + (str(empty) if empty else ""))
        holdings = "".join(l * n for l, n in sorted(hands.items()))
        side = rng.choice("wb")
        new_fen = "%s[%s] %s - - 0 1" % ("/".join(rows), holdings, side)
        score = material_score(new_fen)
        result = 0.5 if score == 0 else float((score > 0) == (side == "w"))
        records.append(netdata.Record("crazyhouse", new_fen, score, result, "0000"))
    return records


def train(work, data, epochs, resume=False, export=None):
    args = trainnet.parser().parse_args(
        ["--data", data, "--work", work, "--epochs", str(epochs), "--batch", "64", "--lr", "0.01", "--threads", "1",
         "--validation", "0.34"] + (["--resume"] if resume else []) + (["--export", export] if export else []))
    return trainnet.train(args)


def check_training(torch, work):
    data = os.path.join(work, "data")
    os.makedirs(data)
    for k in range(3):
        netdata.write_records(os.path.join(data, "chunk-%06d.txt" % k), random_positions(200, k))
    straight = train(os.path.join(work, "straight"), data, 4)
    history = straight["history"]
    expect(history[-1][1] < history[0][1] and history[-1][2] < history[0][2],
           "the losses did not fall: %s" % history)
    train(os.path.join(work, "resumed"), data, 2)
    resumed = train(os.path.join(work, "resumed"), data, 4, resume=True)
    expect(resumed["history"] == history, "the resumed training's losses differ: %s" % resumed["history"])
    a = torch.load(trainnet.checkpoint_path(os.path.join(work, "straight")))["model"]
    b = torch.load(trainnet.checkpoint_path(os.path.join(work, "resumed")))["model"]
    expect(all(torch.equal(a[k], b[k]) for k in a), "the resumed training's weights differ")

    net = os.path.join(work, "net.tnn")
    train(os.path.join(work, "straight"), data, 4, resume=True, export=net)
    with open(net, "rb") as f:
        raw = f.read()
    described = struct.unpack("<I", raw[44:48])[0]
    size = 48 + described + 2 * (trainnet.INPUTS * 256 + 256 + 512) + 4 + 4
    expect(len(raw) == size, "the network file has %d bytes, not %d" % (len(raw), size))
    expect(raw[:4] == b"TWNN" and struct.unpack("<5I", raw[4:24]) == (2, 1, 1, trainnet.INPUTS, 256),
           "the network file's header (crazyhouse only): %r" % raw[:24])
    expect(b"crazyhouse network of 600 positions; 4 epochs" in raw[48:48 + described],
           "the network file's description: %r" % raw[48:48 + described])
    expect(struct.unpack("<I", raw[-4:])[0] == zlib.crc32(raw[:-4]), "the network file's checksum")

    model = trainnet.make_model(torch, 256)
    model.load_state_dict(a)
    q = trainnet.quantised(model)
    checks = os.path.join(work, "checks.txt")
    trainnet.write_checks(model, q, checks, 400, torch)
    with open(checks) as lines:
        for line in lines:
            if not line.startswith("#"):
                _, fen, float_score, exact = line.rstrip("\n").split("\t")
                expect(abs(float(float_score) - int(exact)) <= 5 + 0.03 * abs(float(float_score)),
                       "the quantised score of %s is %s, the float one %s" % (fen, exact, float_score))


def main():
    check_inputs()
    try:
        import torch
    except ImportError:
        print("SKIPPED: the training checks need torch (Debian package python3-torch)")
        return 77 if not failures else 1
    work = tempfile.mkdtemp(prefix="trainnet-test-")
    try:
        check_training(torch, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("%d failures" % len(failures) if failures else "all checks passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
