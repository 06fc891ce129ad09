#!/usr/bin/env python3
"""Checks the training data's format and the data generator.

    datagen_test.py TARNWICK

Records written and read back (plain and gzip) must be the same, and
malformed ones refused; the filter of noisy positions is checked on a table
of cases. Then the generator plays a few short games: the chunks it writes
must parse, a chunk removed and played again must come back the same (a
resumed run), another run's settings are refused, and the same games played
by the two workers of a local Dask cluster must give the same files. Exit 77
when Fairy-Stockfish (the rules checker) or Dask (python3-distributed) is
missing.
"""

import filecmp
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # no byte-code beside the sources
import datagen  # noqa: E402
import netdata  # noqa: E402
import referee  # noqa: E402

failures = []


def expect(condition, text):
    if not condition:
        failures.append(text)
        print("FAIL: " + text, flush=True)


RECORDS = [
    netdata.Record("crazyhouse", "r1b2rk1/pp3p1p/6p1/2q1p3/4n3/2B5/P1Q~2PPP/R4RK1[NNBPPPPPbbp] w - - 0 22", -137, 1.0,
                   "N@f5"),
    netdata.Record("crazyhouse", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] b KQkq - 0 1", 0, 0.5, "e7e5"),
    netdata.Record("bughouse", "2kr4/1P6/8/3q~4/8/8/1p4N~1/3RK3[NPPnp] b - - 0 1", 2450, 0.0, "b2b1q"),
]


def check_format(work):
    for name in ("data.txt", "data.txt.gz"):
        path = os.path.join(work, name)
        netdata.write_records(path, RECORDS)
        expect(netdata.read_records(path) == RECORDS, "%s read back differs" % name)
    expect(not [n for n in os.listdir(work) if "partial" in n], "a partial file was left")
    bad_lines = ["crazyhouse\tfen\t12\t1", "chess\tfen\t12\t1\te2e4", "crazyhouse\tfen\t12\t2\te2e4",
                 "crazyhouse\tfen\ttwelve\t1\te2e4"]
    for line in bad_lines:
        try:
            netdata.parse_record(line)
            expect(False, "accepted the malformed record %r" % line)
        except ValueError:
            pass
    other = os.path.join(work, "other.txt")
    with open(other, "w") as out:
        out.write("crazyhouse\tfen\t12\t1\te2e4\n")
    try:
        netdata.read_records(other)
        expect(False, "read a file without the format line")
    except ValueError:
        pass
    position = netdata.parse_fen(RECORDS[0].fen)
    expect((netdata.square_name(position.pieces[-1][0]), position.pieces[-1][1]) == ("g1", "K"),
           "the last piece of the first record is not the king on g1")
    expect(sum(1 for p in position.pieces if p[2]) == 1 and position.hands == {"N": 2, "B": 1, "P": 5, "b": 2, "p": 1},
           "the promoted mark or the hands of the first record were misread")


# fen, move, in check, the move gives check, kept
FILTER_CASES = [
    ("rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR[] w KQkq - 0 2", "e4d5", False, False, False),  # capture
    ("rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR[] w KQkq - 0 2", "g1f3", False, False, True),
    ("rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR[] w KQkq - 0 2", "g1f3", True, False, False),  # in check
    ("4k3/8/8/3pP3/8/8/8/4K3[] w - d6 0 1", "e5d6", False, False, False),  # en passant
    ("1n2k3/P7/8/8/8/8/8/4K3[] w - - 0 1", "a7a8q", False, False, False),  # promotion
    ("4k3/8/8/8/8/8/8/4K3[N] w - - 0 1", "N@f6", False, True, False),  # a drop with check
    ("4k3/8/8/8/8/8/8/4K3[N] w - - 0 1", "N@a3", False, False, True),
    ("4k3/8/8/8/8/8/8/R3K3[N] w - - 0 1", "a1a8", False, True, True),  # a quiet check on the board is kept
]


def check_filter():
    for fen, move, in_check, gives_check, kept in FILTER_CASES:
        expect(datagen.quiet(fen, move, in_check, gives_check) == kept,
               "the filter %s %s in %s" % ("left out" if kept else "kept", move, fen))


def generator_args(engine, out, extra=()):
    return datagen.parser().parse_args(["--engine", engine, "--out", out, "--games", "4", "--chunk", "1",
                                        "--nodes", "2000", "--max-plies", "24", "--concurrency", "2",
                                        "--progress-seconds", "1000"] + list(extra))


def chunk_files(out):
    return sorted(name for name in os.listdir(out) if name.startswith("chunk-"))


def check_generator(engine, work):
    local = os.path.join(work, "local")
    written = datagen.generate(generator_args(engine, local))
    names = chunk_files(local)
    expect(names == ["chunk-%06d.txt" % i for i in range(4)], "the chunks written: %s" % names)
    records = [r for name in names for r in netdata.read_records(os.path.join(local, name))]
    expect(len(records) == written and written > 0, "%d positions written, %d read" % (written, len(records)))
    expect(all(r.variant == "crazyhouse" and r.result in (0.0, 0.5, 1.0) for r in records), "a record's fields")
    for name in names:
        results = {r.result for r in netdata.read_records(os.path.join(local, name))}
        expect(len(results) <= 1, "the positions of one game have different results in %s" % name)
    kept = os.path.join(work, "chunk-000002.txt")
    shutil.move(os.path.join(local, "chunk-000002.txt"), kept)
    datagen.generate(generator_args(engine, local))
    expect(filecmp.cmp(kept, os.path.join(local, "chunk-000002.txt"), shallow=False),
           "a chunk played again differs")
    try:
        datagen.generate(generator_args(engine, local, ["--seed", "2"]))
        expect(False, "a run with another seed went on in the same directory")
    except SystemExit:
        pass
    return local


def check_dask(engine, work, local):
    from distributed import Client, LocalCluster

    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None,
                      silence_logs=40) as cluster, Client(cluster) as client:
        out = os.path.join(work, "dask")
        datagen.generate(generator_args(engine, out), scheduler=client)
    same = all(filecmp.cmp(os.path.join(local, n), os.path.join(out, n), shallow=False) for n in chunk_files(local))
    expect(chunk_files(out) == chunk_files(local) and same, "the Dask workers' chunks differ from the local ones")


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    engine = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="datagen-test-")
    try:
        check_format(work)
        check_filter()
        if not os.access(referee.FSF, os.X_OK):
            print("SKIPPED: the generator's games are refereed by %s (Debian package fairy-stockfish)" % referee.FSF)
            return 77 if not failures else 1
        local = check_generator(engine, work)
        try:
            import distributed  # noqa: F401
        except ImportError:
            print("SKIPPED: the Dask check needs python3-distributed")
            return 77 if not failures else 1
        check_dask(engine, work, local)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("%d failures" % len(failures) if failures else "all checks passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
