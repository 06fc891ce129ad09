#!/usr/bin/env python3
"""Gives training records the engine's own search score.

    label_positions.py --in FILE --out FILE [--engine PATH] [--depth N] [--concurrency P]

Reads training records (tools/netdata.py), for example those that
tests/bughouse_referee.py --positions writes with the score 0, and has the
engine's "label" tool search each position in the strong style to a fixed
depth from cleared tables (no pieces assumed for the side not to move), so
that the labels are the same on every machine. Writes the same records with
that score, from the side to move. Several engines search at once, each a
share of the records; the records keep their order.
"""

import argparse
import os
import subprocess
import sys
import threading
import time

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import netdata  # noqa: E402


def label_share(engine, variant, depth, records):
    fens = "".join(r.fen + "\n" for r in records)
    out = subprocess.run(["nice", "-n", "10", engine, "label", variant, str(depth)], input=fens,
                         capture_output=True, text=True, check=True).stdout.split("\n")
    scores = []
    for record, line in zip(records, out):
        if line == "error" or not line:
            raise RuntimeError("the engine could not read %s" % record.fen)
        scores.append(int(line.split()[0]))
    if len(scores) != len(records):
        raise RuntimeError("the engine answered %d of %d positions" % (len(scores), len(records)))
    return scores


def label(args):
    records = netdata.read_records(args.input)
    variants = {r.variant for r in records}
    if len(variants) > 1:
        raise SystemExit("label_positions.py: the records mix variants %s" % sorted(variants))
    variant = variants.pop() if variants else "crazyhouse"
    started = time.monotonic()
    shares = max(1, args.concurrency)
    size = (len(records) + shares - 1) // shares
    parts = [records[i:i + size] for i in range(0, len(records), size)]
    scores = [None] * len(parts)

    def work(index):
        scores[index] = label_share(args.engine, variant, args.depth, parts[index])

    threads = [threading.Thread(target=work, args=(i,)) for i in range(len(parts))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    if any(s is None for s in scores):
        raise SystemExit("label_positions.py: a share of the positions was not searched")
    labelled = [r._replace(score=s) for part, part_scores in zip(parts, scores) for r, s in zip(part, part_scores)]
    netdata.write_records(args.output, labelled)
    print("%d positions labelled at depth %d in %.0f s" % (len(records), args.depth, time.monotonic() - started))


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--in", dest="input", required=True)
    p.add_argument("--out", dest="output", required=True)
    p.add_argument("--engine", default=os.path.join(HERE, "..", "build", "tarnwick"))
    p.add_argument("--depth", type=int, default=10)
    p.add_argument("--concurrency", type=int, default=2)
    label(p.parse_args())


if __name__ == "__main__":
    main()
