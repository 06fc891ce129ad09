#!/usr/bin/env python3
"""How fast UCI engines answer: a benchmark, not a test.

    uci_latency.py [--runs N] [--threads N] ENGINE [ENGINE ...]

For each engine, in turn, N times: the time from starting the process to its
"uciok"; then, in one process, N times a crazyhouse "go infinite" that is
asked "isready" after 0.3 s (the time to its "readyok") and told "stop"
0.2 s later (the time to its "bestmove"). Prints the median, the least and
the most of each, in milliseconds. An engine is a path or "fsf" for Debian's
fairy-stockfish; --threads sets the searches' UCI option Threads.
"""

import argparse
import queue
import statistics
import subprocess
import threading
import time

FSF = "/usr/games/fairy-stockfish"


class Engine:
    def __init__(self, command):
        self.proc = subprocess.Popen([command], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.lines = queue.Queue()
        threading.Thread(target=lambda: [self.lines.put(line) for line in self.proc.stdout], daemon=True).start()

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def until(self, prefix):
        while not self.lines.get(timeout=10).startswith(prefix):
            pass

    def close(self):
        self.send("quit")
        self.proc.wait(timeout=5)


def elapsed_ms(start):
    return (time.monotonic() - start) * 1000


def handshake_ms(command):
    start = time.monotonic()
    engine = Engine(command)
    engine.send("uci")
    engine.until("uciok")
    ms = elapsed_ms(start)
    engine.close()
    return ms


def answers_during_search(command, runs, threads):
    engine = Engine(command)
    engine.send("uci")
    engine.until("uciok")
    engine.send("setoption name UCI_Variant value crazyhouse")
    engine.send("setoption name Threads value %d" % threads)
    ready, stop = [], []
    for _ in range(runs):
        engine.send("position startpos moves e2e4 e7e5")
        engine.send("go infinite")
        time.sleep(0.3)
        start = time.monotonic()
        engine.send("isready")
        engine.until("readyok")
        ready.append(elapsed_ms(start))
        time.sleep(0.2)
        start = time.monotonic()
        engine.send("stop")
        engine.until("bestmove")
        stop.append(elapsed_ms(start))
    engine.close()
    return ready, stop


def summary(values):
    return "median %7.2f  least %7.2f  most %7.2f" % (statistics.median(values), min(values), max(values))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--threads", type=int, default=1)
    parser.add_argument("engines", nargs="+")
    args = parser.parse_args()
    commands = [FSF if name == "fsf" else name for name in args.engines]
    handshakes = {command: [] for command in commands}
    for _ in range(args.runs):  # the engines in turn, so that a slow moment of the machine hits all of them
        for command in commands:
            handshakes[command].append(handshake_ms(command))
    for command in commands:
        ready, stop = answers_during_search(command, args.runs, args.threads)
        print(command)
        print("  start to uciok                   %s" % summary(handshakes[command]))
        print("  isready during a go to readyok   %s" % summary(ready))
        print("  stop to bestmove                 %s" % summary(stop))


if __name__ == "__main__":
    main()
