#!/usr/bin/env python3
"""What more search threads give: the bench positions searched for a fixed
time with 1, 2, 4 and 8 threads over UCI, and per thread count the median
nodes per second and depth reached, and their ratio to one thread.

    tools/scaling.py build/tarnwick --seconds 2 --threads 1 2 4 8 --style strong
"""
import argparse
import statistics
import subprocess


def bench_positions(engine):
    """The FENs of the bench positions, from the engine's own one-ply bench."""
    out = subprocess.run([engine, "bench", "1"], capture_output=True, text=True, check=True).stdout
    fens = []
    for line in out.splitlines():
        words = line.split()
        if len(words) >= 9 and "/" in words[3]:
            fens.append(" ".join(words[3:]))
    return fens


def search(engine, fen, threads, style, ms):
    """The last full info line's depth and nodes per second of one timed search."""
    lines = "\n".join([
        "uci", f"setoption name Style value {style}", f"setoption name Threads value {threads}",
        "isready", f"position fen {fen}", f"go movetime {ms}",
    ]) + "\n"
    process = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    process.stdin.write(lines)
    process.stdin.flush()
    depth = nps = 0
    for line in process.stdout:
        words = line.split()
        if words[:2] == ["info", "depth"] and "nps" in words:
            depth = int(words[2])
            nps = int(words[words.index("nps") + 1])
        if words and words[0] == "bestmove":
            break
    process.stdin.write("quit\n")
    process.stdin.close()
    process.wait()
    return depth, nps


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("engine")
    parser.add_argument("--seconds", type=float, default=2.0)
    parser.add_argument("--threads", type=int, nargs="+", default=[1, 2, 4, 8])
    parser.add_argument("--style", default="strong")
    parser.add_argument("--positions", type=int, default=20)
    args = parser.parse_args()
    fens = bench_positions(args.engine)[: args.positions]
    base = None
    print(f"{len(fens)} positions, {args.seconds} s each, style {args.style}")
    print("threads  nodes/s (median)  ratio  depth (median)")
    for threads in args.threads:
        results = [search(args.engine, fen, threads, args.style, int(args.seconds * 1000)) for fen in fens]
        nps = statistics.median(r[1] for r in results)
        depth = statistics.median(r[0] for r in results)
        base = base or nps
        print(f"{threads:7d}  {nps:16.0f}  {nps / base:5.2f}  {depth:14.1f}", flush=True)


if __name__ == "__main__":
    main()
