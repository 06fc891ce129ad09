"""The training data of the evaluation network: positions with their search score and game result.

A data file is text, one position a line, its fields separated by tabs:

    VARIANT  FEN  SCORE  RESULT  MOVE

VARIANT is "crazyhouse" or "bughouse"; FEN is X-FEN with the holdings in
brackets after the board and "~" after a promoted piece; SCORE is the
search's score in centipawns from the side to move; RESULT is the game's
result for White (1, 0.5 or 0); MOVE is the search's best move in UCI
notation. The first line names the format, lines beginning with "#" are
comments, and a file whose name ends in ".gz" is gzip-compressed.
"""

import gzip
import os
from typing import NamedTuple

FORMAT_LINE = "# tarnwick training data 1: variant fen score result move"
VARIANTS = ("crazyhouse", "bughouse")
RESULTS = {"1": 1.0, "0.5": 0.5, "0": 0.0}


class Record(NamedTuple):
    variant: str
    fen: str
    score: int  # centipawns, from the side to move
    result: float  # for White: 1, 0.5 or 0
    move: str


def result_text(result):
    return {1.0: "1", 0.5: "0.5", 0.0: "0"}[result]


def format_record(record):
    if record.variant not in VARIANTS:
        raise ValueError("unknown variant %r" % record.variant)
    if "\t" in record.fen or "\n" in record.fen:
        raise ValueError("a FEN with a tab or a line end: %r" % record.fen)
    return "\t".join((record.variant, record.fen, str(int(record.score)), result_text(record.result), record.move))


def parse_record(line):
    fields = line.rstrip("\n").split("\t")
    if len(fields) != 5:
        raise ValueError("a record has 5 tab-separated fields, not %d: %r" % (len(fields), line))
    variant, fen, score, result, move = fields
    if variant not in VARIANTS or result not in RESULTS:
        raise ValueError("not a record: %r" % line)
    return Record(variant, fen, int(score), RESULTS[result], move)


def open_text(path, mode):
    return gzip.open(path, mode + "t") if path.endswith(".gz") else open(path, mode)


def write_records(path, records):
    """Writes the records to path at once: to a file beside it first, then renamed, so that a file of
    that name is always whole."""
    partial = path + ".partial" + (".gz" if path.endswith(".gz") else "")
    with open_text(partial, "w") as out:
        out.write(FORMAT_LINE + "\n")
        for record in records:
            out.write(format_record(record) + "\n")
    os.replace(partial, path)


def read_records(path):
    """The records of one data file, in order."""
    with open_text(path, "r") as lines:
        first = lines.readline().rstrip("\n")
        if first != FORMAT_LINE:
            raise ValueError("%s: not a training data file of this format (first line %r)" % (path, first))
        return [parse_record(line) for line in lines if line.strip() and not line.startswith("#")]


def data_files(paths):
    """The data files named, and those in the directories named, sorted."""
    found = []
    for path in paths:
        if os.path.isdir(path):
            found += sorted(os.path.join(path, name) for name in os.listdir(path)
                            if (name.endswith(".txt") or name.endswith(".txt.gz")) and ".partial" not in name)
        else:
            found.append(path)
    return found


class Position(NamedTuple):
    pieces: list  # (square, letter, promoted): square file-major (a1 0, a2 1, b1 8), letter upper-case for White
    hands: dict  # letter (upper-case for White) -> count
    side: int  # 0 White, 1 Black to move


def parse_fen(fen):
    """The pieces, hands and side to move of an X-FEN (holdings in brackets or after a ninth "/")."""
    fields = fen.split()
    placement = fields[0]
    holdings = ""
    if "[" in placement:
        placement, _, holdings = placement.partition("[")
        holdings = holdings.rstrip("]")
    elif placement.count("/") == 8:
        placement, _, holdings = placement.rpartition("/")
    pieces, rank, file = [], 7, 0
    for c in placement:
        if c == "/":
            rank, file = rank - 1, 0
        elif c.isdigit():
            file += int(c)
        elif c == "~":
            square, letter, _ = pieces[-1]
            pieces[-1] = (square, letter, True)
        else:
            pieces.append((file * 8 + rank, c, False))
            file += 1
    hands = {}
    for c in holdings:
        if c != "-":
            hands[c] = hands.get(c, 0) + 1
    side = 1 if len(fields) > 1 and fields[1] == "b" else 0
    return Position(pieces, hands, side)


def square_name(square):
    return "abcdefgh"[square // 8] + str(square % 8 + 1)
