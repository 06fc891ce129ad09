#!/usr/bin/env python3
"""Checks match.py's referee with scripted engines, then two quick real games.

    match_test.py TARNWICK

Each scripted game must end as the rules say (mate, repetition, an illegal
move, a fallen flag, a vanished engine), with the result, the PGN and the
exit status to match. Then Tarnwick plays Sjeng twice at 2 s + 0.05 s: every
move legal, no engine lost. Exit 77 when Fairy-Stockfish is missing (Sjeng
missing skips only the real games).
"""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # no byte-code beside the sources
import referee  # noqa: E402

SCRIPTED = [sys.executable, os.path.join(HERE, "scripted_engine.py")]

# name, white's script, black's script, extra options, exit status, texts in the output, texts in the PGN
CASES = [
    ("fool's mate at odds", "f2f3 g2g4", "e7e5 d8h4", ["--tc", "10", "--odds", "4"], 0,
     ["White is mated", "+0 =0 -1", "time control 10+0 against 2.5+0"], ["2. g4 {", "Qh4#", "0-1"]),
    ("threefold repetition", "g1f3 f3g1 g1f3 f3g1", "g8f6 f6g8 g8f6 f6g8", [], 0,
     ["threefold repetition", "+0 =1 -0"], ['[Result "1/2-1/2"]']),
    ("illegal move", "e2e5", "e7e5", [], 1,
     ["White played the illegal move e2e5", "illegal moves: game 1"], ["0-1"]),
    ("flag", "e2e4 e4d5 g1f3 f1c4 O-O d1e2", "d7d5 g8f6 f6d5 d5b6 P@e2 sleep", ["--tc", "1"], 0,
     ["Black lost on time", "losses on time: First 0, Second 1"],
     ["2. exd5", "Nxd5", "5. O-O", "P@e2", "6. Qxe2", "1-0"]),
    ("vanished engine", "exit", "e7e5", [], 1, ["White ended"], ["0-1"]),
]


def script_command(script):
    return " ".join(SCRIPTED + script.split())


def run_match(engine1, engine2, options, pgn_path):
    command = [sys.executable, os.path.join(HERE, "match.py"), "--engine1", engine1, "--engine2", engine2,
               "--pgn", pgn_path] + options
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=120)
    with open(pgn_path) as pgn:
        return done.returncode, done.stdout, pgn.read()


def check(name, outcome, status, output_texts, pgn_texts):
    returncode, output, pgn = outcome
    faults = ["exit status %d, not %d" % (returncode, status)] if returncode != status else []
    faults += ["no %r in the output" % t for t in output_texts if t not in output]
    faults += ["no %r in the PGN" % t for t in pgn_texts if t not in pgn]
    print("%s: %s" % (name, "; ".join(faults) or "ok"))
    if faults:
        print(output + pgn)
    return not faults


def scripted_cases(workdir):
    results = []
    for name, white, black, options, status, output_texts, pgn_texts in CASES:
        pgn_path = os.path.join(workdir, name.replace(" ", "-").replace("'", "") + ".pgn")
        options = ["--games", "1", "--tc", "5", "--openings", "start", "--name1", "First", "--name2", "Second"] + options
        outcome = run_match(script_command(white), script_command(black), options, pgn_path)
        results.append(check(name, outcome, status, output_texts, pgn_texts))
    return all(results)


def real_games(workdir, tarnwick):
    if not os.access(referee.SJENG, os.X_OK):
        print("real games: skipped, no %s" % referee.SJENG)
        return True
    outcome = run_match(tarnwick, "sjeng", ["--games", "2", "--concurrency", "2", "--tc", "2+0.05"],
                        os.path.join(workdir, "real.pgn"))
    return check("Tarnwick against Sjeng", outcome, 0, ["illegal moves: none", "2 games"], ['[FEN "'])


def main():
    if not os.access(referee.FSF, os.X_OK):
        print("SKIPPED: the referee checks moves with %s (Debian package fairy-stockfish)" % referee.FSF)
        return 77
    with tempfile.TemporaryDirectory(prefix="match-test-") as workdir:
        scripted = scripted_cases(workdir)
        real = real_games(workdir, os.path.abspath(sys.argv[1]))
    return 0 if scripted and real else 1


if __name__ == "__main__":
    sys.exit(main())
