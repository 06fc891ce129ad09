#!/usr/bin/env python3
"""The Windows build, tarnwick.exe, run under wine as a Windows interface runs it.

    windows_check.py [--wine WINE] [--games N] EXE

Each session runs a copy of EXE in a scratch directory of its own, where it
keeps its files, as an interface on Windows runs an engine beside them:

0. bench in each style gives the node count the README publishes for it;
1. the xboard protocol-2 handshake: the features up to done=1, then pong;
2. a UCI session: uciok, readyok, "go depth 4" with an info line of depth 4
   and a legal best move, and the drop mate found as "mate 1";
   both sessions once with "\\n" and once with "\\r\\n" at the ends of the lines;
3. the files beside it: the configuration file is read, the log records the
   dialogue, and a learn file of random bytes is loaded by "learn" and saved
   by "quit" byte for byte, twice, so that the second save replaces the
   first;
4. a short match through tools/match.py (2 games of 5 s + 0.1 s a move)
   against Sjeng, or without Sjeng against a second copy of itself, every
   move checked by Fairy-Stockfish's rules: no illegal move.

Wine runs in a fresh prefix in the scratch directory, which its first start
creates (a few seconds), and its server is ended at the end. Exits 77 when
wine or EXE is missing, 1 when a check fails.
"""
import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools")
README = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "README.md")
# The README's signature lines and the bench arguments after the depth of each.
SIGNATURE = re.compile(r"^ +(strong )?bench signature( with the built-in network| without a network)? "
                       r"\(depth (\d+)\): Nodes: (\d+)$")
NETWORK_ARGUMENTS = {None: [], " with the built-in network": ["default"], " without a network": ["none"]}
sys.path.insert(0, TOOLS)
import referee  # noqa: E402

LABEL = "2b.Lark20240315kQuietmv.LaterRel"
LEARN_BYTES = 4194304
DROP_MATE = "6rk/6pp/8/8/8/8/5PPP/6K1[Nn] w - - 0 1"
# Black's legal moves after 1. e4: every pawn one or two squares, the knights' four.
BLACK_REPLIES = {f + r for f in "abcdefgh" for r in ("7" + f + "6", "7" + f + "5")} | {
    "b8a6", "b8c6", "g8f6", "g8h6"}
# Wine's first start in a new prefix takes seconds; the engine's answers then come at once.
ANSWER_SECONDS = 60
GAME_TIME_CONTROL = "5+0.1"


class Session:
    """One run of the engine in its own directory, talking over its pipes."""

    def __init__(self, wine, exe, directory, line_end="\n", arguments=()):
        self.line_end = line_end
        self.directory = directory
        self.process = referee.Process([wine, os.path.join(directory, os.path.basename(exe))] + list(arguments),
                                       directory)

    def send(self, *lines):
        # The text pipe adds the "\n"; a "\r" before it makes the Windows line end.
        for line in lines:
            self.process.send(line + self.line_end[:-1])

    def expect(self, prefix):
        """The line that starts with prefix (None if none comes in time) and the lines before it."""
        before, line = self.process.wait_for(prefix, ANSWER_SECONDS)
        return line, before

    def quit(self):
        """Sends quit; the exit status, None if the engine did not end."""
        self.send("quit")
        try:
            return self.process.proc.wait(timeout=ANSWER_SECONDS)
        except subprocess.TimeoutExpired:
            self.process.proc.kill()
            self.process.proc.wait()
            return None


class Checks:
    def __init__(self, wine, exe, scratch):
        self.wine, self.exe, self.scratch = wine, exe, scratch
        self.failures = []
        self.count = 0

    def directory(self, name, files=()):
        """A directory with a copy of the engine and the given files."""
        path = os.path.join(self.scratch, name)
        os.makedirs(path)
        shutil.copy(self.exe, path)
        for file_name, data in files:
            with open(os.path.join(path, file_name), "wb") as out:
                out.write(data)
        return path

    def check(self, what, holds, detail=""):
        self.count += 1
        if not holds:
            self.failures.append(what + (": " + detail if detail else ""))
            print("FAILED: " + self.failures[-1], flush=True)

    def session(self, name, line_end="\n", files=(), arguments=()):
        return Session(self.wine, self.exe, self.directory(name, files), line_end, arguments)

    def bench_signatures(self):
        with open(README) as readme:
            rows = [SIGNATURE.match(line.rstrip("\n")) for line in readme]
        rows = [row for row in rows if row]
        self.check("the README publishes the bench signatures", len(rows) >= 2)
        for strong, network, depth, nodes in (row.groups() for row in rows):
            arguments = ["bench", depth] + (["strong"] if strong else []) + NETWORK_ARGUMENTS[network]
            done = subprocess.run([self.wine, self.exe] + arguments, capture_output=True, text=True,
                                  timeout=600, cwd=self.scratch)
            counts = [line for line in done.stdout.splitlines() if line.startswith("Nodes: ")]
            self.check(" ".join(arguments) + " signs " + nodes, done.returncode == 0 and counts == ["Nodes: " + nodes],
                       repr(counts) + " " + done.stderr[-300:])

    def xboard_handshake(self, line_end):
        what = "xboard handshake with %r line ends" % line_end
        engine = self.session("xboard" + str(len(line_end)), line_end)
        engine.send("xboard", "protover 2")
        done, before = engine.expect("feature myname=")
        self.check(what + ": the features end with done=1", done is not None and done.endswith("done=1"),
                   repr(done))
        self.check(what + ": the Style option is offered",
                   any(line.startswith('feature option="Style') for line in before))
        engine.send("variant crazyhouse", "setboard " + DROP_MATE, "ping 7")
        pong, before = engine.expect("pong")
        self.check(what + ": pong 7 after the set-up", pong == "pong 7", repr(pong) + " after " + repr(before[-3:]))
        self.check(what + ": no line refused", not any("Error" in line or "Illegal" in line for line in before),
                   repr(before))
        self.check(what + ": quit ends it with status 0", engine.quit() == 0)
        self.check_log(what, engine, [b"< ping 7\r\n", b"< setboard " + DROP_MATE.encode() + b"\r\n"])

    def check_log(self, what, engine, records):
        """The log holds the input records as the engine took them: no carriage
        return of the line's end, and the Windows text file's own line ends."""
        with open(os.path.join(engine.directory, "tw-%s.txt" % LABEL), "rb") as log:
            text = log.read()
        for record in records:
            self.check(what + ": the log holds %r" % record, record in text, repr(text[-200:]))
        self.check(what + ": no line of the log ends in two carriage returns", b"\r\r" not in text)

    def uci_session(self, line_end):
        what = "UCI session with %r line ends" % line_end
        engine = self.session("uci" + str(len(line_end)), line_end)
        engine.send("uci")
        uciok, before = engine.expect("uciok")
        self.check(what + ": uciok", uciok == "uciok")
        self.check(what + ": the name", "id name Tarnwick " + LABEL in before, repr(before))
        engine.send("setoption name Hash value 32", "isready")
        ready, before = engine.expect("readyok")
        self.check(what + ": readyok after a new table", ready == "readyok" and any(
            "Created 33554432 byte transposition table" in line for line in before), repr(before))
        engine.send("position startpos moves e2e4", "go depth 4")
        best, before = engine.expect("bestmove")
        move = best.split()[1] if best else None
        self.check(what + ": a legal best move after go depth 4", move in BLACK_REPLIES, repr(best))
        self.check(what + ": an info line of depth 4", any(line.startswith("info depth 4 ") for line in before),
                   repr(before[-3:]))
        engine.send("position fen " + DROP_MATE, "go depth 3")
        best, before = engine.expect("bestmove")
        self.check(what + ": the drop mate", best is not None and best.split()[1] == "N@f7", repr(best))
        self.check(what + ": scored as a mate in one", any(" score mate 1 " in line for line in before),
                   repr(before[-2:]))
        self.check(what + ": quit ends it with status 0", engine.quit() == 0)
        self.check_log(what, engine, [b"< go depth 4\r\n", b"> bestmove N@f7"])

    def files_beside_it(self):
        what = "files beside the engine"
        learned = bytes(random.Random(26).getrandbits(8) for _ in range(LEARN_BYTES))
        files = [("tw-%s.ini" % LABEL, b"hash 32\r\n"), ("tw-%s.bin" % LABEL, learned)]
        engine = self.session("files", "\r\n", files)
        directory = engine.directory
        table, _ = engine.expect("Created 33554432 byte transposition table")
        self.check(what + ": the configuration file is read", table is not None)
        for round_number in (1, 2):
            if round_number == 2:
                engine = Session(self.wine, self.exe, directory, "\n")
            engine.send("learn")
            on, before = engine.expect("Learning is on.")
            self.check(what + ": learn %d loads the file without a notice" % round_number,
                       on is not None and not any("learn file" in line for line in before), repr(before[-3:]))
            self.check(what + ": quit %d ends it with status 0" % round_number, engine.quit() == 0)
            with open(os.path.join(directory, "tw-%s.bin" % LABEL), "rb") as saved:
                self.check(what + ": save %d writes the learn file back byte for byte" % round_number,
                           saved.read() == learned)
        leftovers = [name for name in os.listdir(directory) if name.endswith(".tmp")]
        self.check(what + ": no file of a save left behind", not leftovers, repr(leftovers))
        with open(os.path.join(directory, "tw-%s.txt" % LABEL), errors="replace") as log:
            text = log.read()
        self.check(what + ": the log records the second run's dialogue",
                   "< learn\n" in text and "< quit\n" in text and "> Learning is on." in text, repr(text[-300:]))

    def short_match(self, games):
        command = "%s %s" % (self.wine, os.path.join(self.directory("match"), os.path.basename(self.exe)))
        opponent = "sjeng" if os.path.exists(referee.SJENG) else command
        started = time.monotonic()
        done = subprocess.run([sys.executable, os.path.join(TOOLS, "match.py"), "--engine1", command,
                               "--name1", "Tarnwick.exe", "--engine2", opponent, "--games", str(games),
                               "--concurrency", "2", "--tc", GAME_TIME_CONTROL, "--out", os.path.join(self.scratch, "match-games")],
                              capture_output=True, text=True, timeout=600)
        print(done.stdout, end="", flush=True)
        print("the match took %.0f s" % (time.monotonic() - started))
        what = "%d games against %s" % (games, "Sjeng" if opponent == "sjeng" else "itself")
        if done.returncode == 77:  # the rules checker is missing
            return print("match skipped: " + done.stdout.strip())
        self.check(what + ": the match tool's status is 0", done.returncode == 0, done.stderr[-500:])
        self.check(what + ": every move legal", "illegal moves: none" in done.stdout)
        self.check(what + ": all games played", "%d games" % games in done.stdout)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("exe")
    parser.add_argument("--wine", default="wine")
    parser.add_argument("--games", type=int, default=2)
    args = parser.parse_args()
    wine = shutil.which(args.wine)
    if not wine or not os.path.exists(args.exe):
        print("SKIPPED: needs %s and %s (make windows; Debian packages wine, wine64, g++-mingw-w64-x86-64-posix)" %
              (args.wine, args.exe))
        return 77
    scratch = tempfile.mkdtemp(prefix="windows-check.")
    # A prefix of its own, without the Mono and Gecko installers' prompts,
    # and without a display: the engine is a console program.
    os.environ.update(WINEPREFIX=os.path.join(scratch, "wineprefix"), WINEDEBUG="-all",
                      WINEDLLOVERRIDES="mscoree,mshtml=")
    os.environ.pop("DISPLAY", None)
    os.environ.pop("DB_DIRECTORY", None)
    checks = Checks(wine, os.path.abspath(args.exe), scratch)
    started = time.monotonic()
    try:
        subprocess.run([wine, "cmd", "/c", "exit"], capture_output=True, timeout=300)  # makes the prefix
        print("wine made its prefix in %.1f s" % (time.monotonic() - started), flush=True)
        checks.bench_signatures()
        for line_end in ("\n", "\r\n"):
            checks.xboard_handshake(line_end)
            checks.uci_session(line_end)
        checks.files_beside_it()
        checks.short_match(args.games)
    finally:
        subprocess.run([shutil.which("wineserver") or "wineserver", "-k"], capture_output=True)
    print("%d checks, %d failed, in %.0f s" % (checks.count, len(checks.failures), time.monotonic() - started))
    if checks.failures:
        print("scratch directory kept: " + scratch)
        return 1
    shutil.rmtree(scratch, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
