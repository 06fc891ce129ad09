#!/usr/bin/env python3
"""Checks match.py's referee with scripted engines, then two quick real games.

    match_test.py TARNWICK

Each scripted game must end as the rules say (mate, repetition, an illegal
move, a fallen flag, a vanished engine), with the result, the PGN and the
exit status to match; every argument of BAD_ARGUMENTS must be refused in one
line, and without --out the games must go to the folder match-games. Then
Tarnwick plays Sjeng twice at 2 s + 0.05 s: every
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


# Arguments the match cannot use, each with what its one line of error names:
# the usage and that line on standard error, status 2, no game and no folder.
BAD_ARGUMENTS = [
    (["--tc", "60+x"], "argument --tc: '60+x' is not SECONDS"),
    (["--tc", "0"], "argument --tc: '0' is not SECONDS"),
    (["--sprt", "0,10,0.05"], "argument --sprt: '0,10,0.05' is not four numbers"),
    (["--sprt", "10,0,0.05,0.05"], "argument --sprt: elo0 (10) must be below elo1 (0)"),
    (["--sprt", "0,10,0.5,0.5"], "argument --sprt: alpha and beta must lie between 0 and 1"),
    (["--openings", "no-such-file.txt"], "argument --openings: cannot read no-such-file.txt: No such file"),
    (["--openings", "empty.txt"], "argument --openings: empty.txt holds no opening"),
    (["--openings", "garbled.txt"], "argument --openings: opening 2 of garbled.txt: 'e9e5' is not a move"),
    (["--games", "0"], "argument --games: '0' is not a number above 0"),
    (["--odds", "-4"], "argument --odds: '-4' is not a number above 0"),
]


def script_command(script):
    return " ".join(SCRIPTED + script.split())


def match_command(engine1, engine2, options):
    return [sys.executable, os.path.join(HERE, "match.py"), "--engine1", engine1, "--engine2", engine2] + options


def run_match(engine1, engine2, options, pgn_path):
    command = match_command(engine1, engine2, ["--pgn", pgn_path] + options)
    done = subprocess.run(command, cwd=os.path.dirname(pgn_path), stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True, timeout=120)
    with open(pgn_path) as pgn:
        return done.returncode, done.stdout, pgn.read()


def bad_arguments(workdir):
    """Every row of BAD_ARGUMENTS refused in one line, before any game."""
    workdir = os.path.join(workdir, "bad-arguments")
    os.mkdir(workdir)
    with open(os.path.join(workdir, "empty.txt"), "w") as out:
        out.write("# only a comment\n")
    with open(os.path.join(workdir, "garbled.txt"), "w") as out:
        out.write("e2e4 e7e5\ne2e4 e9e5\n")
    engine = script_command("e2e4")
    faults = []
    for options, said in BAD_ARGUMENTS:
        done = subprocess.run(match_command(engine, engine, options), cwd=workdir, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True, timeout=60)
        last = done.stderr.rstrip("\n").split("\n")[-1]
        if (done.returncode != 2 or done.stdout or not done.stderr.startswith("usage: match.py")
                or not last.startswith("match.py: error: " + said) or "Traceback" in done.stderr
                or os.path.exists(os.path.join(workdir, "match-games"))):
            faults.append("%s: status %d, %r" % (" ".join(options), done.returncode, done.stdout + done.stderr))
    print("bad arguments: %s" % ("; ".join(faults) or "ok"))
    return not faults


def default_folder(workdir):
    """Without --out or --pgn the games and the summary go to match-games in the working directory."""
    workdir = os.path.join(workdir, "default-folder")
    os.mkdir(workdir)
    command = match_command(script_command("f2f3 g2g4"), script_command("e7e5 d8h4"),
                            ["--games", "1", "--tc", "10", "--openings", "start"])
    done = subprocess.run(command, cwd=workdir, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          timeout=120)
    folder = os.path.join(workdir, "match-games")
    texts = []
    for name in ("games.pgn", "summary.txt"):
        path = os.path.join(folder, name)
        texts.append(open(path).read() if os.path.exists(path) else "")
    faults = ["exit status %d" % done.returncode] if done.returncode else []
    faults += [] if "Qh4#" in texts[0] else ["no game in match-games/games.pgn"]
    faults += [] if "+0 =0 -1" in texts[1] else ["no result in match-games/summary.txt"]
    faults += ["a PGN outside the folder"] if os.path.exists(os.path.join(workdir, "match.pgn")) else []
    print("default folder: %s" % ("; ".join(faults) or "ok"))
    if faults:
        print(done.stdout)
    return not faults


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
        refused = bad_arguments(workdir)
        folder = default_folder(workdir)
        real = real_games(workdir, os.path.abspath(sys.argv[1]))
    return 0 if scripted and refused and folder and real else 1


if __name__ == "__main__":
    sys.exit(main())
