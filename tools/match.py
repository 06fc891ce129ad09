#!/usr/bin/env python3
"""A crazyhouse match between two engines, every move checked by the rules.

Plays GAMES games between two engines, CONCURRENCY at a time, each game from
an opening of the openings file, each opening twice with the colours
exchanged. The referee keeps both clocks (base + increment; with --odds N
engine 2 gets a clock of base/N + increment/N), flags the side whose time
runs out, checks every move against Fairy-Stockfish's own list of legal moves
(an illegal move loses) and ends the game at mate, stalemate, threefold
repetition, the fifty-move rule or the move cap. Every game goes to the PGN
file with the opening's FEN; each finished game prints a line, the end the
W-D-L of engine 1, its score and the Elo difference with a 95 % interval.
With --sprt the match stops as soon as the log-likelihood ratio of
elo1 against elo0 crosses a bound.

    match.py --engine1 'build/tarnwick -style strong' --engine2 sjeng
        [--games 40] [--concurrency 4] [--tc 60+1] [--odds N]
        [--openings FILE|start] [--out DIR] [--pgn FILE]
        [--sprt elo0,elo1,alpha,beta]

The games go to DIR/games.pgn (DIR is match-games unless --out says
otherwise, made when missing; --pgn FILE puts them elsewhere), the summary
to DIR/summary.txt as well as to standard output. An argument the match
cannot use is answered with the usage and one line that says why.

An engine is a command line, or "sjeng" or "fsf" for the Debian engines; it
speaks xboard unless --proto1/--proto2 says uci ("fsf" speaks uci).
Exit status: 0 when every game was played and no move was illegal, 1
otherwise, 77 when Fairy-Stockfish (the rules checker) or an engine is
missing.
"""

import argparse
import math
import os
import re
import shutil
import signal
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # no byte-code beside the sources
from referee import FSF, START_FEN, EngineCommand, Rules, normal_move, position_key, side_to_move  # noqa: E402

MAX_MOVES = 300  # full moves; a longer game is a draw
OPENINGS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "openings.txt")


# --- positions and moves as PGN writes them ------------------------------------------


def board_of(fen):
    """{square: piece letter} of the FEN's placement (promoted pieces' "~" left out)."""
    board, rank, file = {}, 8, 0
    for c in fen.split("[")[0].split(" ")[0]:
        if c == "/":
            rank, file = rank - 1, 0
        elif c.isdigit():
            file += int(c)
        elif c != "~":
            board["abcdefgh"[file] + str(rank)] = c
            file += 1
    return board


def san(fen, move, legal, check):
    """The move in standard algebraic notation ("P@e4" for a pawn drop); "#" is added at the mate."""
    if "@" in move:
        return move + ("+" if check else "")
    board = board_of(fen)
    source, target, promotion = move[:2], move[2:4], move[4:]
    piece = board[source].upper()
    if piece == "K" and abs(ord(source[0]) - ord(target[0])) == 2:
        return ("O-O" if target[0] == "g" else "O-O-O") + ("+" if check else "")
    capture = target in board or (piece == "P" and source[0] != target[0])
    if piece == "P":
        text = (source[0] + "x" if capture else "") + target + ("=" + promotion.upper() if promotion else "")
    else:
        text = piece + disambiguation(board, source, target, legal) + ("x" if capture else "") + target
    return text + ("+" if check else "")


def disambiguation(board, source, target, legal):
    piece = board[source]
    rivals = {m[:2] for m in legal if "@" not in m and m[2:4] == target and m[:2] != source and board[m[:2]] == piece}
    if not rivals:
        return ""
    if all(r[0] != source[0] for r in rivals):
        return source[0]
    if all(r[1] != source[1] for r in rivals):
        return source[1]
    return source


# --- one game ------------------------------------------------------------------


class Game:
    """One game: the engines by colour, their clocks (base, increment in ms), the opening's moves."""

    def __init__(self, number, opening_index, opening, entrants, clocks, max_moves):
        self.number, self.opening_index, self.opening = number, opening_index, opening
        self.entrants, self.time_controls, self.max_moves = entrants, clocks, max_moves
        self.clocks = [clocks[0][0], clocks[1][0]]
        self.increments = [clocks[0][1], clocks[1][1]]
        self.moves, self.sans, self.used, self.clocks_after = [], [], [], []  # by ply: ms used, clock left
        self.result, self.reason, self.kind, self.loser = "*", "", "", None

    def run(self):
        workdir = tempfile.mkdtemp(prefix="match-game-")
        self.rules = Rules()
        self.engines = []
        try:
            for colour in range(2):
                side_dir = os.path.join(workdir, "wb"[colour])
                os.mkdir(side_dir)
                self.engines.append(self.entrants[colour].launch(side_dir))
            for engine, clock in zip(self.engines, self.time_controls):
                engine.start()
                engine.new_game(self.opening, clock)
            self.play(self.engines)
        finally:
            for engine in self.engines:
                engine.stop(self.result, self.reason)
            self.complaints = [c for engine in self.engines for c in engine.complaints]
            self.rules.close()
            shutil.rmtree(workdir, ignore_errors=True)
        return self

    def play(self, engines):
        self.start_fen, in_check = self.rules.after(START_FEN, self.opening)
        fen, seen = self.start_fen, {}
        while True:
            key = position_key(fen)
            seen[key] = seen.get(key, 0) + 1
            legal = self.rules.legal_moves(fen)
            if self.ended(fen, legal, in_check, seen[key]):
                return
            colour = side_to_move(fen)
            move = self.turn(engines[colour], colour, fen, legal)
            if move is None:
                return
            after, in_check = self.rules.after(fen, [move])
            self.sans.append(san(fen, move, legal, in_check))
            self.moves.append(move)
            fen = after

    def ended(self, fen, legal, in_check, repetitions):
        colour = side_to_move(fen)
        if not legal and in_check:
            self.sans[-1:] = [s.rstrip("+") + "#" for s in self.sans[-1:]]
            return self.end(colour, "mate", "%s is mated" % "White Black".split()[colour])
        if not legal:
            return self.end(None, "stalemate", "%s is stalemated" % "White Black".split()[colour])
        if repetitions >= 3:
            return self.end(None, "repetition", "threefold repetition")
        if int(fen.split()[4]) >= 100:
            return self.end(None, "fifty moves", "fifty-move rule")
        if len(self.moves) >= 2 * self.max_moves:
            return self.end(None, "move cap", "%d moves played" % self.max_moves)
        return False

    def turn(self, engine, colour, fen, legal):
        """The move the engine plays, or None when the game ended in this turn."""
        name = "White Black".split()[colour]
        out_of_turn = self.drain(engine)
        if out_of_turn:
            self.end(colour, "illegal", "%s moved %s out of turn" % (name, out_of_turn))
            return None
        begin = time.monotonic()
        engine.ask(self.opening, self.moves, self.clocks, self.increments, colour)
        kind, text, when = engine.answer(begin + self.clocks[colour] / 1000)
        if kind == "time":
            self.clocks[colour] = 0
            self.end(colour, "time", "%s lost on time" % name)
            return None
        if kind != "move":
            self.end(colour, kind, "%s %s" % (name, "resigns" if kind == "resign" else "ended"))
            return None
        used = int((when - begin) * 1000)
        self.clocks[colour] += self.increments[colour] - used
        self.used.append(used)
        self.clocks_after.append(self.clocks[colour])
        move = normal_move(text, colour)
        if move not in legal:
            self.end(colour, "illegal", "%s played the illegal move %s in %s" % (name, text, fen))
            return None
        return move

    def drain(self, engine):
        """A move the engine sent while it was not to move, if any."""
        while True:
            _, line = engine.process.next_line(time.monotonic())
            if line is None:  # nothing more, or the engine ended: its answer will say so
                return None
            words = line.split()
            if len(words) >= 2 and words[0] in ("move", "bestmove"):
                return words[1]

    def end(self, loser, kind, reason):
        self.loser, self.kind, self.reason = loser, kind, reason
        self.result = "1/2-1/2" if loser is None else ("0-1" if loser == 0 else "1-0")
        return True

    def score_of(self, colour):
        return 0.5 if self.loser is None else float(self.loser != colour)


# --- the record ----------------------------------------------------------------


def time_control_text(clock):
    return "%g+%g" % (clock[0] / 1000, clock[1] / 1000)


def pgn(game, event):
    colour, number = side_to_move(game.start_fen), int(game.start_fen.split()[5])
    tags = [("Event", event), ("Date", time.strftime("%Y.%m.%d")), ("Round", str(game.number)),
            ("White", game.entrants[0].name), ("Black", game.entrants[1].name), ("Result", game.result),
            ("Variant", "crazyhouse"), ("TimeControl", time_control_text(game.time_controls[0])),
            ("WhiteTimeControl", time_control_text(game.time_controls[0])),
            ("BlackTimeControl", time_control_text(game.time_controls[1])),
            ("Opening", "%d: %s" % (game.opening_index + 1, " ".join(game.opening) or "start")), ("SetUp", "1"),
            ("FEN", game.start_fen), ("Termination", game.kind)]
    words = [] if colour == 0 else ["%d..." % number]
    for san_text, used in zip(game.sans, game.used):
        if colour == 0:
            words.append("%d." % number)
        words += [san_text, "{%.2fs}" % (used / 1000)]
        number += colour
        colour = 1 - colour
    words += ["{%s}" % game.reason, game.result]
    return "".join('[%s "%s"]\n' % tag for tag in tags) + "\n" + wrap(words) + "\n\n"


def wrap(words, width=79):
    lines, line = [], ""
    for word in words:
        if line and len(line) + 1 + len(word) > width:
            lines.append(line)
            line = word
        else:
            line = (line + " " + word) if line else word
    return "\n".join(lines + [line])


# --- the score -----------------------------------------------------------------


def elo_of(score):
    if score <= 0:
        return -math.inf
    if score >= 1:
        return math.inf
    return -400 * math.log10(1 / score - 1) + 0.0  # never "-0"


def expected_score(elo):
    return 1 / (1 + 10 ** (-elo / 400))


def score_statistics(wins, draws, losses):
    """Mean score and the variance of one game's score."""
    n = wins + draws + losses
    mean = (wins + draws / 2) / n
    variance = (wins * (1 - mean) ** 2 + draws * (0.5 - mean) ** 2 + losses * mean ** 2) / n
    return mean, variance


def elo_interval(wins, draws, losses):
    """The Elo difference and its 95 % interval, from the normal approximation of the mean score."""
    n = wins + draws + losses
    mean, variance = score_statistics(wins, draws, losses)
    margin = 1.96 * math.sqrt(variance / n)
    return elo_of(mean), elo_of(mean - margin), elo_of(mean + margin)


def log_likelihood_ratio(wins, draws, losses, elo0, elo1):
    """Of elo1 against elo0, as the sequential test in engine testing computes it (normal approximation)."""
    n = wins + draws + losses
    if n == 0:
        return 0.0
    mean, variance = score_statistics(wins, draws, losses)
    if variance == 0:  # all games alike: half a game of each result keeps the test going somewhere
        _, variance = score_statistics(wins + 0.5, draws + 0.5, losses + 0.5)
    s0, s1 = expected_score(elo0), expected_score(elo1)
    return n * (s1 - s0) * (2 * mean - s0 - s1) / (2 * variance)


def sprt_bounds(alpha, beta):
    return math.log(beta / (1 - alpha)), math.log((1 - beta) / alpha)


class Tally:
    """Engine 1's results, and what ended the games."""

    def __init__(self, names):
        self.names = names
        self.wins = self.draws = self.losses = 0
        self.time_losses = [0, 0]  # by engine
        self.clock_left = [0, 0]  # by engine, summed over the games, in ms
        self.illegal = []  # reasons, with the game number
        self.kinds = {}

    def add(self, game, first_colour):
        score = game.score_of(first_colour)
        self.wins += score == 1
        self.draws += score == 0.5
        self.losses += score == 0
        self.kinds[game.kind] = self.kinds.get(game.kind, 0) + 1
        self.clock_left[0] += game.clocks[first_colour]
        self.clock_left[1] += game.clocks[1 - first_colour]
        if game.loser is not None:
            engine = 0 if game.loser == first_colour else 1
            if game.kind == "time":
                self.time_losses[engine] += 1
            if game.kind == "illegal":
                self.illegal.append("game %d, %s: %s" % (game.number, self.names[engine], game.reason))

    def games(self):
        return self.wins + self.draws + self.losses

    def wdl(self):
        return "+%d =%d -%d" % (self.wins, self.draws, self.losses)

    def lines(self):
        n = self.games()
        mean, _ = score_statistics(self.wins, self.draws, self.losses)
        elo, low, high = elo_interval(self.wins, self.draws, self.losses)
        return ["%s vs %s: %d games, %s, score %.1f %%, Elo %+.0f (95 %%: %+.0f .. %+.0f)" %
                (self.names[0], self.names[1], n, self.wdl(), 100 * mean, elo, low, high),
                "losses on time: %s %d, %s %d" % (self.names[0], self.time_losses[0], self.names[1],
                                                  self.time_losses[1]),
                "mean clock left at the end: %s %.1f s, %s %.1f s" % (self.names[0], self.clock_left[0] / n / 1000,
                                                                     self.names[1], self.clock_left[1] / n / 1000),
                "ended by: " + ", ".join("%s %d" % item for item in sorted(self.kinds.items())),
                "illegal moves: " + ("; ".join(self.illegal) or "none")]


# --- the match -----------------------------------------------------------------


OPENING_MOVE = re.compile(r"([a-h][1-8][a-h][1-8][qrbn]?|[PNBRQ]@[a-h][1-8])$")


def read_openings(path):
    """The openings' moves, one opening a line; "#" begins a comment."""
    with open(path) as lines:
        openings = [line.split("#")[0].split() for line in lines]
    return [moves for moves in openings if moves]


# --- the arguments, each checked as it is read ------------------------------------


def time_control(text):
    """"60+1" or "60": (base, increment) in milliseconds."""
    base, _, increment = text.partition("+")
    try:
        seconds, extra = float(base), float(increment or 0)
    except ValueError:
        seconds = extra = math.nan
    if not (0 < seconds < math.inf and 0 <= extra < math.inf):
        raise argparse.ArgumentTypeError("%r is not SECONDS or SECONDS+INCREMENT with SECONDS above 0, e.g. 60+1"
                                         % text)
    return int(seconds * 1000), int(extra * 1000)


def sprt_parameters(text):
    """"elo0,elo1,alpha,beta" as four numbers."""
    try:
        values = [float(word) for word in text.split(",")]
    except ValueError:
        values = []
    if len(values) != 4 or not all(math.isfinite(value) for value in values):
        raise argparse.ArgumentTypeError("%r is not four numbers elo0,elo1,alpha,beta, e.g. 0,10,0.05,0.05" % text)
    elo0, elo1, alpha, beta = values
    if not elo0 < elo1:
        raise argparse.ArgumentTypeError("elo0 (%g) must be below elo1 (%g)" % (elo0, elo1))
    if not (0 < alpha < 1 and 0 < beta < 1 and alpha + beta < 1):
        raise argparse.ArgumentTypeError("alpha and beta must lie between 0 and 1 and add up to less than 1")
    return values


def openings(text):
    """"start", or a file of openings: their moves."""
    if text == "start":
        return [[]]
    try:
        found = read_openings(text)
    except (OSError, UnicodeDecodeError) as error:
        raise argparse.ArgumentTypeError("cannot read %s: %s" % (text, getattr(error, "strerror", None) or error))
    if not found:
        raise argparse.ArgumentTypeError('%s holds no opening; "start" plays from the start position' % text)
    for number, moves in enumerate(found, 1):
        for move in moves:
            if not OPENING_MOVE.match(move):
                raise argparse.ArgumentTypeError("opening %d of %s: %r is not a move such as e2e4 or N@f3"
                                                 % (number, text, move))
    return found


def positive(kind):
    def check(text):
        try:
            value = kind(text)
        except ValueError:
            value = None
        if value is None or not 0 < value < math.inf:
            raise argparse.ArgumentTypeError("%r is not a number above 0" % text)
        return value
    return check


class Match:
    def __init__(self, args, entrants):
        self.args, self.entrants = args, entrants
        self.openings = args.openings
        base, increment = args.tc
        self.clocks = [(base, increment), (int(base / args.odds), int(increment / args.odds))]
        self.tally = Tally([entrant.name for entrant in entrants])
        self.lock = threading.Lock()
        self.next_number = 1
        self.stopped = False
        self.sprt = args.sprt
        self.failed = []  # games that did not end by the rules of play

    def game(self, number):
        """Game NUMBER: each opening twice, engine 1 white in the odd games."""
        first_colour = (number - 1) % 2
        index = (number - 1) // 2 % len(self.openings)
        entrants = self.entrants if first_colour == 0 else self.entrants[::-1]
        clocks = self.clocks if first_colour == 0 else self.clocks[::-1]
        return Game(number, index, self.openings[index], entrants, clocks, self.args.max_moves), first_colour

    def take_number(self):
        with self.lock:
            if self.stopped or self.next_number > self.args.games:
                return None
            self.next_number += 1
            return self.next_number - 1

    def worker(self):
        while True:
            number = self.take_number()
            if number is None:
                return
            game, first_colour = self.game(number)
            try:
                game.run()
            except Exception as error:  # one broken game must not stop the match
                with self.lock:
                    print("game %d failed: %r" % (number, error), flush=True)
                    self.failed.append(number)
                continue
            with self.lock:
                self.record(game, first_colour)

    def record(self, game, first_colour):
        self.tally.add(game, first_colour)
        if game.kind in ("illegal", "ended"):
            self.failed.append(game.number)
        with open(self.args.pgn, "a") as out:
            out.write(pgn(game, "%s vs %s" % tuple(self.tally.names)))
        print("game %d (opening %d): %s - %s %s, %s, %d moves, clocks %.1f/%.1f s%s | %s%s" %
              (game.number, game.opening_index + 1, game.entrants[0].name, game.entrants[1].name, game.result,
               game.reason, (len(game.moves) + 1) // 2, game.clocks[0] / 1000, game.clocks[1] / 1000,
               "; engine said: " + " | ".join(game.complaints[:3]) if game.complaints else "",
               self.tally.wdl(), self.sprt_text()), flush=True)
        if self.sprt:
            low, high = sprt_bounds(self.sprt[2], self.sprt[3])
            llr = log_likelihood_ratio(self.tally.wins, self.tally.draws, self.tally.losses, *self.sprt[:2])
            self.stopped = self.stopped or not low < llr < high

    def interrupt(self, signum, frame):
        """An interrupt lets the games under way end and starts no more."""
        print("interrupted: the games under way end, no new game begins", flush=True)
        self.stopped = True

    def sprt_text(self):
        if not self.sprt:
            return ""
        elo0, elo1, alpha, beta = self.sprt
        low, high = sprt_bounds(alpha, beta)
        llr = log_likelihood_ratio(self.tally.wins, self.tally.draws, self.tally.losses, elo0, elo1)
        verdict = "H1 (elo1) accepted" if llr >= high else "H0 (elo0) accepted" if llr <= low else "going on"
        return ", SPRT [%g, %g] LLR %.2f (%.2f, %.2f) %s" % (elo0, elo1, llr, low, high, verdict)

    def run(self):
        workers = [threading.Thread(target=self.worker) for _ in range(max(1, self.args.concurrency))]
        # Also when started in the background, where the shell ignores interrupts for it.
        signal.signal(signal.SIGINT, self.interrupt)
        for worker in workers:
            worker.start()
        for worker in workers:
            while worker.is_alive():  # in short waits, so that the interrupt is handled at once
                worker.join(0.5)
        summary = ["time control %s against %s" % (time_control_text(self.clocks[0]), time_control_text(self.clocks[1]))]
        if self.tally.games():
            summary += self.tally.lines()
            if self.sprt:
                summary.append(self.sprt_text().lstrip(", "))
        print("\n".join(summary))
        with open(os.path.join(self.args.out, "summary.txt"), "w") as out:
            out.write("\n".join(summary) + "\n")
        return 1 if self.failed or self.tally.illegal or self.tally.games() == 0 else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--engine1", required=True, help='a command line, "sjeng" or "fsf"')
    parser.add_argument("--engine2", required=True)
    parser.add_argument("--proto1", choices=("xboard", "uci"))
    parser.add_argument("--proto2", choices=("xboard", "uci"))
    parser.add_argument("--name1")
    parser.add_argument("--name2")
    parser.add_argument("--games", type=positive(int), default=2)
    parser.add_argument("--concurrency", type=positive(int), default=1)
    parser.add_argument("--tc", type=time_control, default="60+1", help="seconds + increment per move, e.g. 60+1")
    parser.add_argument("--odds", type=positive(float), default=1,
                        help="engine 2's clock and increment divided by this")
    parser.add_argument("--openings", type=openings, default=OPENINGS,
                        help='a file of openings, one line of moves each; "start" for the start position only')
    parser.add_argument("--out", default="match-games",
                        help="the folder of games.pgn and summary.txt, made when missing (default match-games)")
    parser.add_argument("--pgn", help="the games' file instead of OUT/games.pgn")
    parser.add_argument("--sprt", type=sprt_parameters, help="elo0,elo1,alpha,beta: stop when the test decides")
    parser.add_argument("--max-moves", type=positive(int), default=MAX_MOVES, help="a longer game is a draw")
    args = parser.parse_args()
    try:
        os.makedirs(args.out, exist_ok=True)
        args.pgn = args.pgn or os.path.join(args.out, "games.pgn")
        open(args.pgn, "w").close()
    except OSError as error:
        parser.error("cannot write %s: %s" % (error.filename, error.strerror))
    entrants = [EngineCommand(args.engine1, args.proto1, args.name1), EngineCommand(args.engine2, args.proto2, args.name2)]
    if not os.access(FSF, os.X_OK):
        print("SKIPPED: every move is checked with %s (Debian package fairy-stockfish)" % FSF)
        return 77
    for entrant in entrants:
        if entrant.missing():
            print("SKIPPED: %s is not installed" % entrant.argv[0])
            return 77
    if entrants[0].name == entrants[1].name:
        entrants[1].name += " (2)"
    return Match(args, entrants).run()


if __name__ == "__main__":
    sys.exit(main())
