"""What the referees share: engine processes over xboard and UCI, the rules checker, moves and FENs.

The rules checker is Fairy-Stockfish over UCI, asked for its own list of
legal moves and for the position after a move, so that every referee
judges moves by an implementation independent of the engine under test.
"""

import os
import queue
import shlex
import shutil
import subprocess
import threading
import time

SJENG = "/usr/games/sjeng"
FSF = "/usr/games/fairy-stockfish"
KNOWN_ENGINES = {"sjeng": ([SJENG], "xboard", "Sjeng"), "fsf": ([FSF], "uci", "Fairy-Stockfish")}
# Xboard engines that answer "protover 2" with no features: the others are
# waited for until their done=1.
FEATURELESS_ENGINES = {SJENG}
START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1"
# The longest wait for an engine's greeting (features up to done=1, uciok,
# readyok, pong) or the checker's answer: only an engine or checker that
# does not answer at all waits this long, so that a loaded machine, which
# can keep a process from a processor for seconds, is never taken for one.
HANDSHAKE_SECONDS = 60.0


class Process:
    """A child process whose output lines arrive, time-stamped, in a queue.

    A subclass that sends the lines elsewhere overrides deliver; it sets its
    own fields before calling this constructor, as the reader starts here."""

    def __init__(self, argv, workdir=None):
        self.lines = queue.Queue()
        self.ended = False
        self.proc = subprocess.Popen(argv, cwd=workdir, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True, bufsize=1, errors="replace",
                                     start_new_session=True)  # an interrupt of the referee is not the engines'
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        for line in self.proc.stdout:
            self.deliver(time.monotonic(), line.rstrip("\r\n"))
        self.proc.stdout.close()
        self.deliver(time.monotonic(), None)

    def deliver(self, when, line):
        """Called by the reader for every line, and with None when the output ends."""
        self.lines.put((when, line))

    def send(self, line):
        try:
            self.proc.stdin.write(line + "\n")
            self.proc.stdin.flush()
        except (BrokenPipeError, OSError, ValueError):
            pass

    def next_line(self, deadline):
        """(time, line) of the next line before the deadline; line None at the end, (None, None) on time."""
        if self.ended:
            return time.monotonic(), None
        try:
            when, line = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
        except queue.Empty:
            return None, None
        self.ended = line is None
        return when, line

    def wait_for(self, prefix, seconds):
        """The lines before the first that starts with prefix, and that line (None if none came)."""
        deadline, before = time.monotonic() + seconds, []
        while True:
            _, line = self.next_line(deadline)
            if line is None or line.startswith(prefix):
                return before, line
            before.append(line)

    def close(self):
        self.send("quit")
        try:
            self.proc.wait(timeout=2)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        try:
            self.proc.stdin.close()
        except (BrokenPipeError, OSError):
            pass


class Rules:
    """Fairy-Stockfish over UCI, asked for the legal moves and the position after a move."""

    def __init__(self, variant="crazyhouse"):
        self.fsf = Process([FSF])
        self.fsf.send("uci")
        self.fsf.wait_for("uciok", HANDSHAKE_SECONDS)
        self.fsf.send("setoption name UCI_Variant value " + variant)
        self.sync()
        self.cache = {}

    def expect(self, prefix):
        """The lines before the answer that starts with prefix, and the answer."""
        before, line = self.fsf.wait_for(prefix, HANDSHAKE_SECONDS)
        if line is None:
            raise RuntimeError("the rules checker gave no %r" % prefix)
        return before, line

    def sync(self):
        self.fsf.send("isready")
        self.expect("readyok")

    def legal_moves(self, fen):
        if fen not in self.cache:
            self.fsf.send("position fen " + fen)
            self.fsf.send("go perft 1")
            lines, _ = self.expect("Nodes searched")
            self.cache[fen] = {line.split(":")[0] for line in lines if ": " in line}
        return self.cache[fen]

    def after(self, fen, moves):
        """The FEN after the moves, and whether the side to move is then in check."""
        self.fsf.send("position fen %s moves %s" % (fen, " ".join(moves)))
        self.fsf.send("d")
        _, fen_line = self.expect("Fen: ")
        _, checkers = self.expect("Checkers:")
        self.sync()
        return fen_line[len("Fen: "):].strip(), bool(checkers[len("Checkers:"):].strip())

    def close(self):
        self.fsf.close()


# --- engines -------------------------------------------------------------------


def parse_features(line):
    """{name: value} of an xboard "feature" line; quoted values may hold spaces."""
    text, features = line[len("feature"):].strip(), {}
    while "=" in text:
        key, text = text.split("=", 1)
        if text.startswith('"'):
            value, _, text = text[1:].partition('"')
        else:
            value, _, text = text.partition(" ")
        features[key.strip()] = value
        text = text.strip()
    return features


def await_answer(process, deadline, judge):
    """(kind, text, time) of the first line that judge makes a (kind, text) of; ("ended", None, time)
    when the engine ends first, ("time", None, None) when the deadline passes first."""
    while True:
        when, line = process.next_line(deadline)
        if when is None:
            return "time", None, None
        if line is None:
            return "ended", None, when
        kind, text = judge(line)
        if kind:
            return kind, text, when


class XboardEngine:
    """An engine over the xboard protocol; it plays its side once told "go"."""

    def __init__(self, process, sends_features=True, depth=None):
        self.process = process
        self.sends_features = sends_features  # answers "protover 2" with features up to done=1
        self.depth = depth  # "sd": each search ends at this depth, whatever the clocks
        self.features = {}
        self.playing = False
        self.complaints = []

    def send(self, line):
        self.process.send(line)

    def start(self):
        self.send("xboard")
        self.send("protover 2")
        if not self.sends_features:
            return
        deadline = time.monotonic() + HANDSHAKE_SECONDS
        while self.features.get("done") != "1":
            _, line = self.process.next_line(deadline)
            if line is None:
                return
            if line.startswith("feature "):
                self.accept(parse_features(line))

    def accept(self, features):
        for key in features:
            self.send("accepted " + key)
        self.features.update(features)

    def new_game(self, opening, clock):
        base, increment = clock
        minutes, seconds = divmod(int(round(base / 1000)), 60)
        for line in ("new", "variant crazyhouse", "level 0 %d:%02d %g" % (minutes, seconds, increment / 1000),
                     "easy", "force"):
            self.send(line)
        if self.depth:
            self.send("sd %d" % self.depth)
        for move in opening:
            self.send(self.move_line(move))
        if self.features.get("ping") == "1":
            self.send("ping 1")
            self.process.wait_for("pong", HANDSHAKE_SECONDS)

    def move_line(self, move):
        return ("usermove " if self.features.get("usermove") == "1" else "") + move

    def ask(self, opening, moves, clocks, increments, colour):
        """Asks for a move: the opponent's last move (none at the start) with both clocks."""
        clock_lines = ["time %d" % (clocks[colour] // 10), "otim %d" % (clocks[1 - colour] // 10)]
        last = [self.move_line(moves[-1])] if moves else []
        if self.playing:
            lines = clock_lines + last
        else:
            lines = last + clock_lines + ["go"]
            self.playing = True
        for line in lines:
            self.send(line)

    def answer(self, deadline):
        """("move", text, time), ("resign", ...), ("ended", ...) or ("time", ...) when the deadline passed."""
        return await_answer(self.process, deadline, self.judge)

    def judge(self, line):
        words = line.split()
        if len(words) >= 2 and words[0] == "move":
            return "move", words[1]
        if words[:1] == ["resign"] or line.startswith("tellics resign"):
            return "resign", None
        if line.startswith("Illegal move") or line.startswith("Error"):
            self.complaints.append(line)
        return None, None

    def tell_result(self, result, reason):
        self.send("result %s {%s}" % (result, reason))

    def stop(self, result, reason):
        self.tell_result(result, reason)
        self.process.close()


class UciEngine:
    """An engine over UCI, given the whole game at every move."""

    def __init__(self, process, depth=None):
        self.process = process
        self.depth = depth  # "go depth": each search ends at this depth, whatever the clocks
        self.complaints = []

    def start(self):
        self.process.send("uci")
        self.process.wait_for("uciok", HANDSHAKE_SECONDS)
        self.process.send("setoption name UCI_Variant value crazyhouse")

    def new_game(self, opening, clock):
        self.process.send("ucinewgame")
        self.process.send("isready")
        self.process.wait_for("readyok", HANDSHAKE_SECONDS)

    def ask(self, opening, moves, clocks, increments, colour):
        played = opening + moves
        self.process.send("position startpos" + (" moves " + " ".join(played) if played else ""))
        self.process.send("go wtime %d btime %d winc %d binc %d" % (clocks[0], clocks[1], increments[0],
                                                                    increments[1]) +
                          (" depth %d" % self.depth if self.depth else ""))

    def answer(self, deadline):
        return await_answer(self.process, deadline, self.judge)

    @staticmethod
    def judge(line):
        words = line.split()
        return ("move", words[1]) if len(words) >= 2 and words[0] == "bestmove" else (None, None)

    def stop(self, result, reason):
        self.process.close()


class EngineCommand:
    """How to start an engine: its command line, protocol and name.

    process_kind makes the engine's process; a referee that watches an
    engine's output more closely sets its own."""

    process_kind = Process
    depth = None  # a depth limit for every search, or None: the clocks' limits alone

    def __init__(self, text, protocol=None, name=None):
        if text in KNOWN_ENGINES:
            self.argv, default_protocol, default_name = KNOWN_ENGINES[text]
        else:
            self.argv = shlex.split(text)
            if os.path.exists(self.argv[0]):
                self.argv[0] = os.path.abspath(self.argv[0])
            default_protocol = "xboard"
            default_name = " ".join([os.path.basename(self.argv[0]).capitalize()] + self.argv[1:])
        self.protocol = protocol or default_protocol
        self.name = name or default_name

    def launch(self, workdir):
        process = self.process_kind(self.argv, workdir)
        if self.protocol == "uci":
            return UciEngine(process, self.depth)
        return XboardEngine(process, self.sends_features(), self.depth)

    def sends_features(self):
        return sends_features(self.argv)

    def missing(self):
        return shutil.which(self.argv[0]) is None


def sends_features(argv):
    """Whether the xboard engine of this command line answers "protover 2" with features."""
    program = shutil.which(argv[0]) or argv[0]
    return os.path.realpath(program) not in {os.path.realpath(engine) for engine in FEATURELESS_ENGINES}


def normal_move(text, colour):
    """A move as the rules checker writes it: castling as the king's move, drops with a capital."""
    text = text.strip().rstrip("+#!?").replace("=", "")
    if text.upper() in ("O-O", "0-0"):
        return "e1g1" if colour == 0 else "e8g8"
    if text.upper() in ("O-O-O", "0-0-0"):
        return "e1c1" if colour == 0 else "e8c8"
    if len(text) >= 2 and text[1] == "@":
        return text[0].upper() + text[1:]
    if len(text) == 5:
        return text[:4] + text[4].lower()
    return text


# --- positions -----------------------------------------------------------------


def side_to_move(fen):
    return 0 if fen.split()[1] == "w" else 1


def position_key(fen):
    """The position without the move counters, for repetitions."""
    return " ".join(fen.split()[:4])
