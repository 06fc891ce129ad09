#!/usr/bin/env python3
"""Training data for the evaluation network from self-play of the strong style.

    datagen.py --out DIR [--engine build/tarnwick] [--games N] [--nodes N]
        [--seed S] [--concurrency N] [--chunk N] [--random-plies N]
        [--scheduler ADDRESS]

Plays GAMES games of the engine against itself over UCI ("setoption name
Style value strong", then "go nodes NODES" for every move), each from an
opening of tools/openings.txt followed by up to RANDOM_PLIES random legal
plies, and writes every kept position with the search's score and the
game's result (the format of tools/netdata.py). Kept are the positions
after the random plies where the side to move is not in check and the best
move is neither a capture, a promotion, nor a drop that gives check: those
positions' scores hang on a tactic the evaluation is not meant to see.
Positions with a mate score are left out. Every move and the end of each
game are judged by Fairy-Stockfish (tools/referee.py): mate, stalemate,
threefold repetition, the fifty-move rule, or MAX_PLIES plies.

The games come in chunks of CHUNK games, each written to DIR as
chunk-NNNNNN.txt once it is whole. Game k's opening and random plies come
from the seed and k alone, and every game gets a fresh engine, so the same
seed gives the same data whichever machine or worker plays it and in
whatever order. A run that is stopped (Ctrl-C, SIGTERM) loses only its
unfinished chunks: run the same command again and it plays only the chunks
not yet in DIR (its settings are kept in DIR/settings.json and must match).

The chunks are played CONCURRENCY at a time by local threads, each with its
own engine and rules checker, or with --scheduler by the workers of a Dask
cluster (Debian's python3-distributed): each worker then needs the engine
at the same path and Fairy-Stockfish installed; the driver sends the Python
modules and writes the chunks.
"""

import argparse
import concurrent.futures
import hashlib
import json
import math
import os
import random
import shlex
import shutil
import signal
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # no byte-code beside the sources
import netdata  # noqa: E402
import referee  # noqa: E402

MAX_PLIES = 600
MOVE_SECONDS = 120  # the longest wait for one fixed-node search; a longer one is a hung engine
OPENINGS = os.path.join(HERE, "openings.txt")
MODULES = ("referee.py", "netdata.py", "datagen.py")  # what a Dask worker needs to play a chunk
# The settings that decide the data; a run may resume another only with the same.
DATA_SETTINGS = ("variant", "nodes", "seed", "random_plies", "max_plies", "chunk", "openings", "options")

# What the engine tells about a table or network it set up, unlike a refused option.
BENIGN_INFO = ("info string Created ", "info string network ")

stopping = threading.Event()


class Stopped(Exception):
    pass


class Searcher:
    """One engine over UCI in the strong style, asked for a fixed-node search of a game's position."""

    def __init__(self, settings, workdir):
        self.process = referee.Process(settings["engine"], workdir)
        self.send("uci")
        if self.process.wait_for("uciok", referee.HANDSHAKE_SECONDS)[1] is None:
            raise RuntimeError("the engine gave no uciok")
        for line in ["setoption name UCI_Variant value " + settings["variant"], "setoption name Style value strong",
                     "setoption name Hash value %d" % settings["hash"]] + settings["options"]:
            self.send(line)
        self.send("ucinewgame")
        self.send("isready")
        before, ready = self.process.wait_for("readyok", referee.HANDSHAKE_SECONDS)
        if ready is None:
            raise RuntimeError("the engine gave no readyok")
        complaints = [line for line in before if line.startswith("info string") and not line.startswith(BENIGN_INFO)]
        if complaints:
            raise RuntimeError("the engine refused an option: " + " | ".join(complaints))

    def send(self, line):
        self.process.send(line)

    def search(self, moves, nodes):
        """(score, move) of the search: score ("cp", N) or ("mate", N) from the side to move."""
        self.send("position startpos" + (" moves " + " ".join(moves) if moves else ""))
        self.send("go nodes %d" % nodes)
        before, line = self.process.wait_for("bestmove", MOVE_SECONDS)
        if line is None:
            raise RuntimeError("no bestmove after %s" % " ".join(moves))
        score = None
        for info in before:
            words = info.split()
            if "score" in words:
                at = words.index("score")
                score = (words[at + 1], int(words[at + 2]))
        return score, line.split()[1]

    def close(self):
        self.process.close()


def is_capture(position, move):
    if "@" in move:
        return False
    board = {square: letter for square, letter, _ in position.pieces}
    source = (ord(move[0]) - ord("a")) * 8 + int(move[1]) - 1
    target = (ord(move[2]) - ord("a")) * 8 + int(move[3]) - 1
    return target in board or (board.get(source, "").upper() == "P" and move[0] != move[2])


def quiet(fen, move, in_check, gives_check):
    """Whether the position is kept: no check to answer, and a best move that wins nothing at once."""
    if in_check or (len(move) == 5 and "@" not in move):
        return False
    if "@" in move:
        return not gives_check
    return not is_capture(netdata.parse_fen(fen), move)


def game_random(settings, number):
    return random.Random("%d:%d" % (settings["seed"], number))


def play_game(settings, number, rules, searcher):
    """The records of game NUMBER, and the number of plies it lasted."""
    rng = game_random(settings, number)
    opening = rng.choice(settings["openings"])
    random_plies = rng.randint(0, settings["random_plies"])
    fen, in_check = rules.after(referee.START_FEN, opening)
    moves, seen, kept = list(opening), {}, []
    while True:
        if stopping.is_set():
            raise Stopped()
        key = referee.position_key(fen)
        seen[key] = seen.get(key, 0) + 1
        legal = rules.legal_moves(fen)
        white_result = game_end(fen, legal, in_check, seen[key], len(moves) - len(opening), settings["max_plies"])
        if white_result is not None:
            break
        searched = len(moves) - len(opening) >= random_plies
        if searched:
            score, move = searcher.search(moves, settings["nodes"])
            if move not in legal:
                raise RuntimeError("the engine played the illegal move %s in %s" % (move, fen))
        else:
            move = rng.choice(sorted(legal))
        after, gives_check = rules.after(fen, [move])
        if searched and score and score[0] == "cp" and quiet(fen, move, in_check, gives_check):
            kept.append((fen, score[1], move))
        moves.append(move)
        fen, in_check = after, gives_check
    rules.cache.clear()
    records = [netdata.Record(settings["variant"], f, s, white_result, m) for f, s, m in kept]
    return records, len(moves) - len(opening)


def game_end(fen, legal, in_check, repetitions, plies, max_plies):
    """The result for White when the game is over in this position, else None."""
    if not legal:
        return (0.0 if referee.side_to_move(fen) == 0 else 1.0) if in_check else 0.5
    if repetitions >= 3 or int(fen.split()[4]) >= 100 or plies >= max_plies:
        return 0.5
    return None


def play_chunk(settings, index):
    """Plays the games of chunk INDEX: (index, records, games, plies, seconds)."""
    if stopping.is_set():
        raise Stopped()
    begin = time.monotonic()
    rules = referee.Rules(settings["variant"])
    records, plies = [], 0
    numbers = range(index * settings["chunk"], min((index + 1) * settings["chunk"], settings["games"]))
    try:
        for number in numbers:
            workdir = tempfile.mkdtemp(prefix="datagen-")
            searcher = Searcher(settings, workdir)
            try:
                game_records, game_plies = play_game(settings, number, rules, searcher)
            finally:
                searcher.close()
                shutil.rmtree(workdir, ignore_errors=True)
            records += game_records
            plies += game_plies
    finally:
        rules.close()
    return index, records, len(numbers), plies, time.monotonic() - begin


def chunk_path(out, index):
    return os.path.join(out, "chunk-%06d.txt" % index)


def read_openings(path):
    with open(path) as lines:
        openings = [line.split("#")[0].split() for line in lines]
    return [moves for moves in openings if moves]


class Progress:
    """Positions written, their rate and the time the remaining chunks will take at that rate."""

    def __init__(self, chunks_to_play, chunk_games, every):
        self.begin = self.last = time.monotonic()
        self.to_play, self.chunk_games, self.every = chunks_to_play, chunk_games, every
        self.chunks = self.games = self.positions = self.plies = 0

    def add(self, records, games, plies):
        self.chunks += 1
        self.games += games
        self.plies += plies
        self.positions += len(records)
        now = time.monotonic()
        if now - self.last >= self.every or self.chunks == self.to_play:
            self.last = now
            print(self.line(now), flush=True)

    def line(self, now):
        elapsed = now - self.begin
        left = elapsed / self.chunks * (self.to_play - self.chunks)
        return ("chunks %d/%d, games %d, positions %d (%.1f/s), plies %d (%.1f/s), elapsed %s, left %s" %
                (self.chunks, self.to_play, self.games, self.positions, self.positions / elapsed, self.plies,
                 self.plies / elapsed, clock_text(elapsed), clock_text(left)))


def clock_text(seconds):
    minutes, seconds = divmod(int(seconds), 60)
    hours, minutes = divmod(minutes, 60)
    return "%d:%02d:%02d" % (hours, minutes, seconds)


def prepare(args):
    """The settings of the run, checked against those of the run it resumes."""
    settings = {
        "engine": [os.path.abspath(word) if i == 0 and os.path.exists(word) else word
                   for i, word in enumerate(shlex.split(args.engine))],
        "variant": args.variant, "nodes": args.nodes, "seed": args.seed, "random_plies": args.random_plies,
        "max_plies": args.max_plies, "chunk": args.chunk, "games": args.games, "hash": args.hash,
        "options": args.option or [], "openings": read_openings(args.openings),
    }
    os.makedirs(args.out, exist_ok=True)
    saved_path = os.path.join(args.out, "settings.json")
    if os.path.exists(saved_path):
        with open(saved_path) as saved_file:
            saved = json.load(saved_file)
        differing = [key for key in DATA_SETTINGS if saved.get(key) != settings[key]]
        if differing:
            raise SystemExit("%s was written with other settings (%s): use another directory" %
                             (args.out, ", ".join(differing)))
    with open(saved_path + ".partial", "w") as saved_file:
        json.dump(settings, saved_file, indent=1)
    os.replace(saved_path + ".partial", saved_path)
    return settings


def local_results(settings, todo, concurrency):
    pool = concurrent.futures.ThreadPoolExecutor(max_workers=concurrency)
    futures = [pool.submit(play_chunk, settings, index) for index in todo]
    try:
        for future in concurrent.futures.as_completed(futures):
            try:
                yield future.result()
            except Stopped:
                pass
    except BaseException:  # an error, or the caller gave up: the games under way end at their next ply
        stopping.set()
        raise
    finally:
        pool.shutdown(wait=True, cancel_futures=True)


def dask_results(settings, todo, scheduler):
    from distributed import Client, as_completed  # Debian's python3-distributed

    client = Client(scheduler) if isinstance(scheduler, str) else scheduler
    try:
        for name in MODULES:
            client.upload_file(os.path.join(HERE, name))
        futures = [client.submit(play_chunk, settings, index, pure=False) for index in todo]
        try:
            for future in as_completed(futures):
                if stopping.is_set():
                    break
                yield future.result()
        finally:
            client.cancel(futures)
    finally:
        if isinstance(scheduler, str):
            client.close()


def generate(args, scheduler=None):
    """Plays the chunks not yet in the output directory; returns the number of positions written."""
    settings = prepare(args)
    chunks = math.ceil(settings["games"] / settings["chunk"])
    todo = [index for index in range(chunks) if not os.path.exists(chunk_path(args.out, index))]
    print("%d of %d chunks to play (%d games each, %d nodes a move), %s" %
          (len(todo), chunks, settings["chunk"], settings["nodes"],
           "on the Dask scheduler %s" % (scheduler or args.scheduler) if scheduler or args.scheduler
           else "%d at a time" % args.concurrency), flush=True)
    if not todo:
        return 0
    progress = Progress(len(todo), settings["chunk"], args.progress_seconds)
    scheduled = scheduler or args.scheduler
    results = dask_results(settings, todo, scheduled) if scheduled else local_results(settings, todo,
                                                                                     args.concurrency)
    for index, records, games, plies, _ in results:
        netdata.write_records(chunk_path(args.out, index), records)
        progress.add(records, games, plies)
    if stopping.is_set():
        print("stopped: run the same command to play the remaining chunks", flush=True)
    return progress.positions


def settings_digest(out):
    """A short fingerprint of a data directory's settings, for the provenance of a network."""
    with open(os.path.join(out, "settings.json"), "rb") as saved:
        return hashlib.sha256(saved.read()).hexdigest()[:12]


def parser():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--out", required=True, help="the directory of the chunk files")
    p.add_argument("--engine", default=os.path.join(HERE, "..", "build", "tarnwick"), help="the engine's command line")
    p.add_argument("--variant", default="crazyhouse", choices=netdata.VARIANTS)
    p.add_argument("--games", type=int, default=1000)
    p.add_argument("--nodes", type=int, default=20000,
                   help="go nodes N: the engine stops at its first input poll after N nodes")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--concurrency", type=int, default=os.cpu_count(), help="games at once, one engine each")
    p.add_argument("--chunk", type=int, default=20, help="games per chunk file")
    p.add_argument("--random-plies", type=int, default=4, help="at most this many random plies after the opening")
    p.add_argument("--max-plies", type=int, default=MAX_PLIES, help="a longer game is a draw")
    p.add_argument("--hash", type=int, default=16, help="the engine's table in megabytes")
    p.add_argument("--option", action="append", help='a UCI line sent before each game, e.g. '
                   '"setoption name EvalFile value net.tnn"; may be repeated')
    p.add_argument("--openings", default=OPENINGS)
    p.add_argument("--scheduler", help="a Dask scheduler's address, e.g. tcp://10.0.0.5:8786")
    p.add_argument("--progress-seconds", type=float, default=30, help="a progress line at most this often")
    return p


def main():
    args = parser().parse_args()
    if not os.access(referee.FSF, os.X_OK):
        print("the rules checker %s is missing (Debian package fairy-stockfish)" % referee.FSF)
        return 77
    for signum in (signal.SIGINT, signal.SIGTERM):
        signal.signal(signum, lambda *_: stopping.set())
    generate(args)
    return 0


if __name__ == "__main__":
    sys.exit(main())
