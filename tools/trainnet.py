#!/usr/bin/env python3
"""Trains the strong style's evaluation network on the data of tools/datagen.py and writes its file.

    trainnet.py --data DIR [DIR ...] --work DIR [--epochs N] [--resume]
        [--export NET] [--check-out FILE]

Reads every data file of the directories (tools/netdata.py), keeps a share
of the chunk files for validation (--validation), and trains on the CPU with
torch: the first layer, an accumulator of HIDDEN values per perspective
built from the inputs of src/eval/network.h, then the squared clipped
activation of both accumulators (the side to move's first) and one output.
The output y is the score in units of SCALE centipawns; the loss is the
squared difference between sigmoid(y) and the target

    LAMBDA * sigmoid(score / SCALE) + (1 - LAMBDA) * result

with the search's score and the game's result both from the side to move
(result 1, 0.5 or 0). Every epoch prints the training and validation loss
and saves a checkpoint in the work directory; --resume goes on from the last
one. --export writes the quantised network file that the engine reads, and
--check-out a few positions with the float model's score and the score the
quantised network gives (the engine's tests compare their own against
them). The positions' inputs are kept in the work directory after the first
reading.
"""

import argparse
import hashlib
import math
import os
import struct
import sys
import time
import zlib

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # no byte-code beside the sources
import netdata  # noqa: E402

# --- the inputs, in the engine's order (src/eval/network.h) ---------------------

PIECE_CODES = {"P": 1, "R": 2, "N": 3, "B": 4, "Q": 5, "K": 6}
HAND_OFFSET = {"P": 0, "R": 16, "N": 20, "B": 24, "Q": 28}
HAND_CAP = {"P": 16, "R": 4, "N": 4, "B": 4, "Q": 4}
PIECE_INPUTS = 2 * 6 * 64
HAND_INPUTS_PER_SIDE = 32
MARK_BASE = PIECE_INPUTS + 2 * HAND_INPUTS_PER_SIDE
INPUTS = MARK_BASE + 2 * 64
NO_INPUT = INPUTS  # the padding of a position's list of inputs: a row of zeros
QA = 255
MAX_OUTPUT_WEIGHT = 32767 // QA  # an output weight times a clipped accumulator value fits 16 bits
MAX_QB = 1 << 14
OUTPUT_WEIGHT_LIMIT = 2.0  # the output weights' range in training; the file's unit is as fine as theirs allows
# The first layer's weights stay small enough that the sum of a position's
# rows fits the engine's 16-bit accumulators.
FIRST_WEIGHT_LIMIT = 1.98
MAGIC = b"TWNN"
FORMAT_VERSION, INPUT_LAYOUT, SQUARED_CLIPPED_RELU = 2, 1, 1
VARIANT_BITS = {"crazyhouse": 1, "bughouse": 2}  # the variants a network file says it is made for


def relative_square(perspective, square):
    return square if perspective == 0 else square ^ 7


def inputs_of(position, variant, perspective):
    """The input numbers of a parsed position for one perspective (0 White, 1 Black)."""
    numbers = []
    for square, letter, promoted in position.pieces:
        color = 0 if letter.isupper() else 1
        relative = int(color != perspective)
        numbers.append((relative * 6 + PIECE_CODES[letter.upper()] - 1) * 64 + relative_square(perspective, square))
        if promoted and variant == "crazyhouse":
            numbers.append(MARK_BASE + relative * 64 + relative_square(perspective, square))
    for letter, count in position.hands.items():
        if letter.upper() not in HAND_CAP:
            continue
        relative = int((0 if letter.isupper() else 1) != perspective)
        base = PIECE_INPUTS + relative * HAND_INPUTS_PER_SIDE + HAND_OFFSET[letter.upper()]
        numbers += [base + k for k in range(min(count, HAND_CAP[letter.upper()]))]
    return numbers


def file_flip_table():
    """Input number -> the same input with the board's files turned round (a to h), hands unchanged."""
    table = np.arange(INPUTS + 1, dtype=np.int64)
    for i in range(PIECE_INPUTS):
        table[i] = i ^ 56
    for i in range(MARK_BASE, INPUTS):
        table[i] = MARK_BASE + ((i - MARK_BASE) ^ 56)
    return table


def mirror_table():
    """Input number for White -> the same input's number for Black."""
    table = np.arange(INPUTS + 1, dtype=np.int64)
    for i in range(PIECE_INPUTS):
        relative, rest = divmod(i, 6 * 64)
        piece, square = divmod(rest, 64)
        table[i] = ((1 - relative) * 6 + piece) * 64 + (square ^ 7)
    for i in range(PIECE_INPUTS, MARK_BASE):
        relative, rest = divmod(i - PIECE_INPUTS, HAND_INPUTS_PER_SIDE)
        table[i] = PIECE_INPUTS + (1 - relative) * HAND_INPUTS_PER_SIDE + rest
    for i in range(MARK_BASE, INPUTS):
        relative, square = divmod(i - MARK_BASE, 64)
        table[i] = MARK_BASE + (1 - relative) * 64 + (square ^ 7)
    return table


# --- the data --------------------------------------------------------------------


class Positions:
    """Inputs (White's perspective, padded), side to move, score and result for the side to move, and the
    variant's bit."""

    FIELDS = ("inputs", "side", "score", "result", "variant")

    def __init__(self, inputs, side, score, result, variant):
        self.inputs, self.side, self.score, self.result, self.variant = inputs, side, score, result, variant

    def __len__(self):
        return len(self.side)

    def variants(self):
        """The bits of the variants among the positions."""
        return int(np.bitwise_or.reduce(np.unique(self.variant))) if len(self) else 0

    def save(self, path):
        np.savez(path + ".partial.npz", **{name: getattr(self, name) for name in self.FIELDS})
        os.replace(path + ".partial.npz", path)

    @staticmethod
    def load(path):
        with np.load(path) as saved:
            return Positions(*(saved[name] for name in Positions.FIELDS))


def encode(records, width=None):
    lists, sides, scores, results, variants = [], [], [], [], []
    for record in records:
        position = netdata.parse_fen(record.fen)
        lists.append(inputs_of(position, record.variant, 0))
        sides.append(position.side)
        scores.append(record.score)
        results.append(record.result if position.side == 0 else 1.0 - record.result)
        variants.append(VARIANT_BITS[record.variant])
    width = width or max([len(numbers) for numbers in lists] + [1])
    inputs = np.full((len(lists), width), NO_INPUT, dtype=np.int16)
    for row, numbers in enumerate(lists):
        inputs[row, :len(numbers)] = numbers[:width]
    return Positions(inputs, np.array(sides, dtype=np.int8), np.array(scores, dtype=np.int32),
                     np.array(results, dtype=np.float32), np.array(variants, dtype=np.int8))


def concatenate(parts):
    width = max(p.inputs.shape[1] for p in parts)
    padded = [np.pad(p.inputs, ((0, 0), (0, width - p.inputs.shape[1])), constant_values=NO_INPUT) for p in parts]
    return Positions(np.concatenate(padded), *(np.concatenate([getattr(p, name) for p in parts])
                                               for name in Positions.FIELDS[1:]))


def load_files(paths, cache_dir):
    """The positions of the files, each file's encoding kept in the cache directory."""
    parts = []
    os.makedirs(cache_dir, exist_ok=True)
    for path in paths:
        stat = os.stat(path)
        key = hashlib.sha256(("%s %d %d %s" % (os.path.abspath(path), stat.st_size, stat.st_mtime_ns,
                                               Positions.FIELDS)).encode())
        cached = os.path.join(cache_dir, key.hexdigest()[:20] + ".npz")
        if os.path.exists(cached):
            parts.append(Positions.load(cached))
            continue
        part = encode(netdata.read_records(path))
        part.save(cached)
        parts.append(part)
    return concatenate(parts) if parts else None


def split_files(paths, share, seed):
    """(training files, validation files): every file whose hash falls in the share validates."""
    validation = [p for p in paths
                  if int(hashlib.sha256(("%d %s" % (seed, os.path.basename(p))).encode()).hexdigest(), 16) % 1000
                  < share * 1000]
    return [p for p in paths if p not in validation], validation


# --- the model -------------------------------------------------------------------


def make_model(torch, hidden):
    nn = torch.nn

    class Model(nn.Module):
        def __init__(self):
            super().__init__()
            self.first = nn.EmbeddingBag(INPUTS + 1, hidden, mode="sum", padding_idx=NO_INPUT)
            self.first_bias = nn.Parameter(torch.zeros(hidden))
            self.output = nn.Linear(2 * hidden, 1)
            with torch.no_grad():
                self.first.weight.normal_(0, 0.1)
                self.first.weight[NO_INPUT].zero_()
                self.output.weight.normal_(0, 1.0 / math.sqrt(2 * hidden))
                self.output.bias.zero_()
            self.register_buffer("mirror", torch.from_numpy(mirror_table()))

        def forward(self, inputs, side):
            white = self.first(inputs) + self.first_bias
            black = self.first(self.mirror[inputs]) + self.first_bias
            black_to_move = side.unsqueeze(1).bool()
            own = torch.where(black_to_move, black, white)
            their = torch.where(black_to_move, white, black)
            active = torch.clamp(torch.cat([own, their], dim=1), 0, 1) ** 2
            return self.output(active).squeeze(1)

        def clip(self):
            with torch.no_grad():
                self.first.weight.clamp_(-FIRST_WEIGHT_LIMIT, FIRST_WEIGHT_LIMIT)
                self.output.weight.clamp_(-OUTPUT_WEIGHT_LIMIT, OUTPUT_WEIGHT_LIMIT)

    return Model()


def targets(torch, positions, rows, scale, mix):
    score = torch.from_numpy(positions.score[rows].astype(np.float32))
    result = torch.from_numpy(positions.result[rows])
    return mix * torch.sigmoid(score / scale) + (1 - mix) * result


def batches(torch, positions, batch, rng=None):
    order = rng.permutation(len(positions)) if rng is not None else np.arange(len(positions))
    for start in range(0, len(order), batch):
        rows = np.sort(order[start:start + batch])
        yield rows, torch.from_numpy(positions.inputs[rows].astype(np.int64)), \
            torch.from_numpy(positions.side[rows].astype(np.int64))


def mean_loss(torch, model, positions, args):
    model.eval()
    total = 0.0
    with torch.no_grad():
        for rows, inputs, side in batches(torch, positions, 65536):
            prediction = torch.sigmoid(model(inputs, side))
            total += float(((prediction - targets(torch, positions, rows, args.scale, args.mix)) ** 2).sum())
    model.train()
    return total / len(positions)


# --- the network file ----------------------------------------------------------------


def quantised(model):
    first = model.first.weight.detach().numpy()[:INPUTS]
    output = model.output.weight.detach().numpy()[0]
    qb = 1  # the finest power of two in which every output weight fits
    while qb * 2 <= MAX_QB and np.abs(output).max() * qb * 2 <= MAX_OUTPUT_WEIGHT - 0.5:
        qb *= 2
    return {
        "first": np.round(first * QA).astype(np.int16),
        "first_bias": np.round(model.first_bias.detach().numpy() * QA).astype(np.int16),
        "output": np.clip(np.round(output * qb), -MAX_OUTPUT_WEIGHT, MAX_OUTPUT_WEIGHT).astype(np.int16),
        "output_bias": int(round(float(model.output.bias.detach()[0]) * QA * qb)),
        "qb": qb,
    }


def network_bytes(q, hidden, scale, variants, description):
    text = description.encode()[:1023]
    header = MAGIC + struct.pack("<11I", FORMAT_VERSION, INPUT_LAYOUT, variants, INPUTS, hidden, 1,
                                 SQUARED_CLIPPED_RELU, QA, q["qb"], scale, len(text))
    body = (text + q["first"].astype("<i2").tobytes() + q["first_bias"].astype("<i2").tobytes() +
            q["output"].astype("<i2").tobytes() + struct.pack("<i", q["output_bias"]))
    data = header + body
    return data + struct.pack("<I", zlib.crc32(data) & 0xFFFFFFFF)


def toward_zero(a, b):
    return -(abs(a) // abs(b)) if (a < 0) != (b < 0) else abs(a) // abs(b)


def quantised_score(q, scale, position, variant):
    """The score the engine's integer arithmetic gives, in centipawns for the side to move."""
    halves = []
    for perspective in (position.side, 1 - position.side):
        rows = inputs_of(position, variant, perspective)
        halves.append((q["first_bias"].astype(np.int64) + q["first"][rows].astype(np.int64).sum(axis=0)))
    total = 0
    for half, weights in zip(halves, np.split(q["output"].astype(np.int64), 2)):
        values = np.clip(((half + 32768) % 65536) - 32768, 0, QA)  # 16-bit accumulators
        products = ((values * weights + 32768) % 65536) - 32768
        total += int((products * values).sum())
    total = ((total + 2 ** 31) % 2 ** 32) - 2 ** 31
    output = toward_zero(total, QA) + q["output_bias"]
    return toward_zero(output * scale, QA * q["qb"])


# Positions for the engine's check of its arithmetic: promoted pieces, full
# hands, either side to move, both variants.
CHECK_POSITIONS = [
    ("crazyhouse", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1"),
    ("crazyhouse", "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R[] w KQkq - 2 3"),
    ("crazyhouse", "r1b1k1nr/ppp2ppp/2n5/3qp3/1b1P4/2N2N2/PPP2PPP/R1BQKB1R[BPPpp] w KQkq - 0 16"),
    ("crazyhouse", "r5nr/p1p2kpp/2p1b3/4P3/3q4/2P5/PP3PPP/RN2K2R[QPPbbnpppp] w KQ - 0 33"),
    ("crazyhouse", "r6r/p1p2kpp/2p1b3/8/8/2P5/PP3PPP/RN2K2R[Brbbnppp] b KQ - 0 33"),
    ("crazyhouse", "5rk1/5ppp/8/8/8/8/5PPP/5RK1[QRBBNNPPPPPqrbbnnppppp] w - - 0 40"),
    ("crazyhouse", "2kr3r/ppp2Q~pp/8/3N4/8/8/PPP2PPP/2KR3R[RBBNNppppb] b - - 0 25"),
    ("crazyhouse", "4k3/1P6/8/8/8/8/6p1/4K3[Qn] b - - 0 60"),
    ("crazyhouse", "r3k2r/pb1n1ppp/1p2pn2/q1pp4/2PP4/P1N1PN2/1PQ1BPPP/R3K2R[] b KQkq - 3 11"),
    ("crazyhouse", "r1b2rk1/pp3p1p/6p1/2q1p3/4n3/2B5/P1Q~2PPP/R4RK1[NNBPPPPPbbp] w - - 0 22"),
    ("bughouse", "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R[Qp] b KQkq - 2 3"),
    ("bughouse", "r1b1k1nr/ppp2ppp/2n5/3qp3/1b1P4/2N2N2/PPP2PPP/R1BQKB1R[BPPNNpppr] w KQkq - 0 16"),
]


def write_checks(model, q, path, scale, torch):
    lines = ["# network check: variant, FEN, the float model's score and the quantised network's (centipawns)"]
    model.eval()
    for variant, fen in CHECK_POSITIONS:
        record = netdata.Record(variant, fen, 0, 0.5, "0000")
        positions = encode([record], width=64)
        with torch.no_grad():
            y = float(model(torch.from_numpy(positions.inputs.astype(np.int64)),
                            torch.from_numpy(positions.side.astype(np.int64)))[0])
        exact = quantised_score(q, scale, netdata.parse_fen(fen), variant)
        lines.append("%s\t%s\t%.2f\t%d" % (variant, fen, y * scale, exact))
    model.train()
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


# --- training ------------------------------------------------------------------------


def checkpoint_path(work):
    return os.path.join(work, "checkpoint.pt")


def train(args):
    import torch

    torch.set_num_threads(args.threads)
    torch.manual_seed(args.seed)
    os.makedirs(args.work, exist_ok=True)
    model = make_model(torch, args.hidden)
    optimizer = torch.optim.Adam(model.parameters(), lr=args.lr)
    state = {"epoch": 0, "history": []}
    if args.resume and os.path.exists(checkpoint_path(args.work)):
        saved = torch.load(checkpoint_path(args.work))
        model.load_state_dict(saved["model"])
        optimizer.load_state_dict(saved["optimizer"])
        state = saved["state"]
        print("resumed after epoch %d" % state["epoch"], flush=True)
    if args.epochs > state["epoch"]:
        files = netdata.data_files(args.data)
        training_files, validation_files = split_files(files, args.validation, args.seed)
        cache = os.path.join(args.work, "inputs")
        training, validation = load_files(training_files, cache), load_files(validation_files, cache)
        print("%d positions for training (%d files), %d for validation (%d files)" %
              (len(training), len(training_files), len(validation) if validation else 0, len(validation_files)),
              flush=True)
        state["variants"] = training.variants()
        state["positions"] = len(training) + (len(validation) if validation else 0)
        rng = np.random.default_rng(args.seed + state["epoch"])
        file_flip = torch.from_numpy(file_flip_table())
        for epoch in range(state["epoch"] + 1, args.epochs + 1):
            begin = time.monotonic()
            for group in optimizer.param_groups:
                group["lr"] = args.lr * args.lr_decay ** (epoch - 1)
            total, count = 0.0, 0
            for rows, inputs, side in batches(torch, training, args.batch, rng):
                if args.flip_files:  # half the positions with the files turned round
                    turned = torch.from_numpy(rng.random(len(rows)) < 0.5).unsqueeze(1)
                    inputs = torch.where(turned, file_flip[inputs], inputs)
                prediction = torch.sigmoid(model(inputs, side))
                loss = ((prediction - targets(torch, training, rows, args.scale, args.mix)) ** 2).mean()
                optimizer.zero_grad()
                loss.backward()
                optimizer.step()
                model.clip()
                total += float(loss) * len(rows)
                count += len(rows)
            validation_loss = mean_loss(torch, model, validation, args) if validation else float("nan")
            state["epoch"] = epoch
            state["history"].append((epoch, total / count, validation_loss))
            print("epoch %d: training loss %.6f, validation loss %.6f, lr %.2g, %.0f s" %
                  (epoch, total / count, validation_loss, args.lr * args.lr_decay ** (epoch - 1),
                   time.monotonic() - begin), flush=True)
            torch.save({"model": model.state_dict(), "optimizer": optimizer.state_dict(), "state": state},
                       checkpoint_path(args.work) + ".partial")
            os.replace(checkpoint_path(args.work) + ".partial", checkpoint_path(args.work))
            rng = np.random.default_rng(args.seed + epoch)
    if args.export:
        q = quantised(model)
        epoch, training_loss, validation_loss = state["history"][-1] if state["history"] else (0, 0, 0)
        variants = state.get("variants", VARIANT_BITS["crazyhouse"])
        names = ", ".join(name for name, bit in VARIANT_BITS.items() if variants & bit)
        description = args.description or "%s network of %d positions" % (names, state.get("positions", 0))
        description += "; %d epochs, training loss %.6f, validation loss %.6f" % (epoch, training_loss,
                                                                                 validation_loss)
        with open(args.export + ".partial", "wb") as out:
            out.write(network_bytes(q, args.hidden, args.scale, variants, description))
        os.replace(args.export + ".partial", args.export)
        print("wrote %s: %s" % (args.export, description), flush=True)
        if args.check_out:
            write_checks(model, q, args.check_out, args.scale, torch)
            print("wrote %s" % args.check_out, flush=True)
    return state


def parser():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--data", nargs="+", default=[], help="data files or directories of them")
    p.add_argument("--work", required=True, help="checkpoints and the inputs read so far")
    p.add_argument("--epochs", type=int, default=20)
    p.add_argument("--batch", type=int, default=16384)
    p.add_argument("--lr", type=float, default=0.002)
    p.add_argument("--lr-decay", type=float, default=0.9, help="the rate is multiplied by this every epoch")
    p.add_argument("--hidden", type=int, default=256, help="values per perspective (the engine reads 256)")
    p.add_argument("--scale", type=int, default=200, help="centipawns of one unit of output")
    p.add_argument("--mix", type=float, default=0.7, help="share of the search's score in the target")
    p.add_argument("--validation", type=float, default=0.03, help="share of the data files kept for validation")
    p.add_argument("--flip-files", action="store_true",
                   help="train on half the positions with the files turned round (castling aside, as good)")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--threads", type=int, default=4)
    p.add_argument("--resume", action="store_true", help="go on from the work directory's checkpoint")
    p.add_argument("--export", help="write the quantised network file here")
    p.add_argument("--check-out", help="write the check positions and their scores here")
    p.add_argument("--description", help="the provenance written into the network file")
    return p


def main():
    train(parser().parse_args())
    return 0


if __name__ == "__main__":
    sys.exit(main())
