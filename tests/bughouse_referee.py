#!/usr/bin/env python3
"""A bughouse referee for four xboard engines on two boards.

It talks to each engine as a chess-server interface does in bughouse: the
engine gets "partner NAME", its opponent's moves, "time"/"otim" before each
of them, "holding [WHITE] [BLACK] CP" whenever its board's hands grow (C is
W or B, P the piece that came) and "holding [WHITE] [BLACK]" after a drop. Every "tellics ptell TEXT" an engine
writes reaches its partner as "ptell TEXT". A piece captured on one board
goes to the capturer's partner on the other board (a promoted piece as a
pawn). Clocks run without increment; a fallen flag, a mate (a check that no
drop could block), a resignation, an illegal move or a vanished engine ends
both boards.

Every move is checked with an independent rules implementation, Fairy-
Stockfish's own move list over UCI (crazyhouse rules; the referee moves the
captured pieces between the boards itself). Each game is written to
OUT/game-NNN.txt with every move, clock and partner tell; the summary per
team (score, games lost on time while a player sat, the longest sit, the
partner tells that were not understood) goes to OUT/summary.txt and to
standard output.

    bughouse_referee.py --team1 ENGINE,ENGINE --team2 ENGINE,ENGINE
        [--games N] [--parallel P] [--seconds S] [--out DIR]

ENGINE is "sjeng", "fsf" or the command line of an engine (a Tarnwick build's
path, with options such as "build/tarnwick -style strong");
the first engine of a team plays board A, the second board B. Team 1 plays
white on board A (and so black on board B) in odd games, black there in even
games. An illegal move is refused as a server refuses it ("Illegal move: M",
then the hands again) while the clock runs on; the third in a game forfeits.
Exit status: 0 when every game finished and the engines given by path (ours)
played legal moves only (and, with --understood, answered no partner tell
as not understood), 1 otherwise, 77 when Fairy-Stockfish (the rules checker)
or a named engine is missing.
"""

import argparse
import os
import queue
import shlex
import shutil
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # no byte-code beside the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import netdata  # noqa: E402
from referee import (FSF, HANDSHAKE_SECONDS, KNOWN_ENGINES, START_FEN, EngineCommand, Process, Rules,  # noqa: E402
                     XboardEngine, normal_move, parse_features, side_to_move)

PIECES = "PNBRQ"
SIT_SECONDS = 5.0  # a turn at least this long counts as a sit
MAX_PLIES = 600  # per board; a longer game is a draw
MAX_ILLEGAL = 3  # illegal moves of one engine in a game that forfeit it
SEAT_NAMES = ["A-white", "A-black", "B-white", "B-black"]
PARTNER = [3, 2, 1, 0]  # A's white plays with B's black, A's black with B's white


def engine_command(engine_name):
    """"sjeng", "fsf" or the command line of an engine (its path and options), which speaks xboard here."""
    return EngineCommand(engine_name, "xboard")


def engine_label(engine_name):
    return engine_command(engine_name).name


# --- positions as FEN text with the hands in brackets --------------------


def split_fen(fen):
    placement, rest = fen.split(" ", 1)
    board, hand = placement.split("[", 1)
    return board, hand.rstrip("]"), rest


def join_fen(board, hand, rest):
    ordered = "".join(sorted(hand, key=lambda c: (c.islower(), PIECES.index(c.upper()))))
    return "%s[%s] %s" % (board, ordered, rest)


def hand_of(fen, colour):
    hand = split_fen(fen)[1]
    return [c.upper() for c in hand if c.isupper() == (colour == 0)]


def with_piece(fen, colour, piece, add=True):
    board, hand, rest = split_fen(fen)
    letter = piece.upper() if colour == 0 else piece.lower()
    if add:
        hand += letter
    else:
        hand = hand.replace(letter, "", 1)
    return join_fen(board, hand, rest)


def holding_text(fen):
    hand = split_fen(fen)[1]
    white = "".join(c for c in hand if c.isupper())
    black = "".join(c for c in hand if c.islower())
    return "[%s] [%s]" % (white, black)


def is_mated(rules, fen):
    """No legal move now, and none even with a knight to drop: no piece can help."""
    if rules.legal_moves(fen):
        return False
    return not rules.legal_moves(with_piece(fen, side_to_move(fen), "N"))


# --- engines ---------------------------------------------------------------


class SeatProcess(Process):
    """An engine's process at a seat: its lines go to the game's one queue, what it is sent to the record."""

    def __init__(self, argv, workdir, seat, events, record):
        self.seat, self.events, self.record = seat, events, record
        super().__init__(argv, workdir)

    def deliver(self, when, line):
        self.events.put((when, self.seat, line))

    def send(self, line):
        self.record("%s < %s" % (SEAT_NAMES[self.seat], line), verbose=True)
        super().send(line)


class Engine(XboardEngine):
    def __init__(self, seat, engine_name, workdir, events, record):
        command = engine_command(engine_name)
        super().__init__(SeatProcess(command.argv, workdir, seat, events, record), command.sends_features())
        self.seat = seat
        self.label = command.name


# --- one game ----------------------------------------------------------------


class Game:
    def __init__(self, number, engine_names, teams, seconds, out_dir, verbose):
        self.number = number
        self.engine_names = engine_names  # by seat
        self.teams = teams  # team number (1 or 2) by seat
        self.seconds = seconds
        self.out_dir = out_dir
        self.verbose = verbose
        self.lines = []
        self.events = queue.Queue()
        self.start = None
        self.fens = [START_FEN, START_FEN]
        self.clocks = [[seconds * 1000.0] * 2 for _ in range(2)]
        self.turn_start = [0.0, 0.0]
        self.plies = [0, 0]
        self.moves = [[], []]
        self.longest_turn = {1: (0.0, ""), 2: (0.0, "")}
        self.tells_in_turn = [[], []]  # partner tells reached the player to move during its turn
        self.not_understood = {seat: 0 for seat in range(4)}
        self.result = None
        self.illegal_moves = [0] * 4
        self.positions = [[], []]  # per board: (FEN, move) before each move played

    def clock_text(self, board):
        return "%.1f/%.1f" % (self.clocks[board][0] / 1000, self.clocks[board][1] / 1000)

    def stamp(self, when=None):
        when = time.monotonic() if when is None else when
        return "%8.3f" % (when - self.start) if self.start else "   setup"

    def record(self, text, when=None, verbose=False):
        if verbose and not self.verbose:
            return
        self.lines.append("%s %s" % (self.stamp(when), text))

    # seats: board = seat // 2, colour = seat % 2
    def seat_of(self, board, colour):
        return board * 2 + colour

    def run(self):
        workdir = tempfile.mkdtemp(prefix="bughouse-game-")
        self.checker = Rules()
        self.engines = []
        try:
            for seat in range(4):
                seat_dir = os.path.join(workdir, SEAT_NAMES[seat])
                os.mkdir(seat_dir)
                self.engines.append(Engine(seat, self.engine_names[seat], seat_dir, self.events, self.record))
            self.set_up()
            self.play()
        finally:
            for engine in self.engines:
                engine.process.close()
            self.checker.close()
            shutil.rmtree(workdir, ignore_errors=True)
        self.write()
        return self

    def set_up(self):
        for engine in self.engines:
            engine.send("xboard")
            engine.send("protover 2")
        # Protocol-2 engines send features up to done=1, however long a loaded machine keeps them from it;
        # the others send none.
        deadline = time.monotonic() + HANDSHAKE_SECONDS
        done = {seat for seat in range(4) if not self.engines[seat].sends_features}
        while len(done) < 4 and time.monotonic() < deadline:
            try:
                when, seat, line = self.events.get(timeout=0.1)
            except queue.Empty:
                continue
            if line is None:  # an engine that has ended sends nothing more
                done.add(seat)
                continue
            self.record("%s > %s" % (SEAT_NAMES[seat], line), when, verbose=True)
            if line.startswith("feature"):
                engine = self.engines[seat]
                engine.accept(parse_features(line))
                if engine.features.get("done") == "1":
                    done.add(seat)
        minutes, seconds = divmod(int(self.seconds), 60)
        level = "level 0 %d 0" % minutes if seconds == 0 else "level 0 %d:%02d 0" % (minutes, seconds)
        for engine in self.engines:
            engine.send("new")
            engine.send("variant bughouse")
            engine.send("partner " + self.handle(PARTNER[engine.seat]))
            engine.send(level)
            engine.send("easy")
        for seat in range(4):
            self.record("%s: %s (team %d), partner %s" % (SEAT_NAMES[seat], self.engines[seat].label,
                                                          self.teams[seat], SEAT_NAMES[PARTNER[seat]]))
        time.sleep(1.0)  # every engine has read its set-up before the clocks start
        self.drain_set_up()
        self.start = time.monotonic()
        for board in range(2):
            self.turn_start[board] = self.start
            white = self.engines[self.seat_of(board, 0)]
            self.send_clocks(board, white)
            white.send("go")

    def handle(self, seat):
        return "%s%s" % ("".join(c for c in self.engines[seat].label if c.isalnum()), SEAT_NAMES[seat].replace("-", ""))

    def drain_set_up(self):
        while True:
            try:
                when, seat, line = self.events.get_nowait()
            except queue.Empty:
                return
            self.handle_line(when, seat, line)

    def send_clocks(self, board, engine):
        colour = engine.seat % 2
        engine.send("time %d" % max(0, int(self.clocks[board][colour] / 10)))
        engine.send("otim %d" % max(0, int(self.clocks[board][1 - colour] / 10)))

    def play(self):
        while not self.result:
            try:
                when, seat, line = self.events.get(timeout=0.01)
                self.handle_line(when, seat, line)
            except queue.Empty:
                pass
            self.check_flags(time.monotonic())
        # The result goes to every engine, as the interface tells it.
        for engine in self.engines:
            engine.tell_result(self.result["pgn"], self.result["reason"])
        self.record("end: %s" % self.result["reason"])

    def end(self, losing_team, reason, board=None, seat=None, turn=None):
        if self.result:
            return
        if losing_team is None:
            pgn = "1/2-1/2"
        else:
            # The result string of board A: team of A's white loses or wins.
            pgn = "0-1" if self.teams[0] == losing_team else "1-0"
        self.result = {"loser": losing_team, "reason": reason, "pgn": pgn, "board": board,
                       "seat": seat, "turn": turn}

    def check_flags(self, now):
        if self.start is None or self.result:
            return
        for board in range(2):
            colour = side_to_move(self.fens[board])
            left = self.clocks[board][colour] - (now - self.turn_start[board]) * 1000
            if left <= 0:
                seat = self.seat_of(board, colour)
                turn = now - self.turn_start[board]
                self.note_turn(seat, turn)
                tells = self.tells_in_turn[board]
                stuck = not self.checker.legal_moves(self.fens[board])
                self.end(self.teams[seat], "%s (%s) lost on time after a turn of %.1f s%s%s" %
                         (SEAT_NAMES[seat], self.engines[seat].label, turn,
                          " without a legal move" if stuck else "",
                          "; partner tells meanwhile (but clocks): " + " | ".join(tells[-12:]) if tells else ""),
                         board, seat, turn)
                self.result["stuck"] = stuck
                return

    def note_turn(self, seat, seconds):
        team = self.teams[seat]
        if seconds > self.longest_turn[team][0]:
            self.longest_turn[team] = (seconds, "%s %s in game %d" % (SEAT_NAMES[seat],
                                                                     self.engines[seat].label, self.number))

    def handle_line(self, when, seat, line):
        engine = self.engines[seat]
        if line is None:
            self.record("%s ended" % SEAT_NAMES[seat], when)
            if self.start:
                self.end(self.teams[seat], "%s (%s) ended" % (SEAT_NAMES[seat], engine.label))
            return
        if line.startswith("tellics ptell "):
            text = line[len("tellics ptell "):]
            partner = self.engines[PARTNER[seat]]
            self.record("%s ptell to %s: %s" % (SEAT_NAMES[seat], SEAT_NAMES[partner.seat], text), when)
            if "didn't understand" in text or "don't understand" in text:
                self.not_understood[seat] += 1
            partner_board = partner.seat // 2
            clock_tell = text.split(" ", 1)[0] in ("time", "otim")
            if self.start and not clock_tell and side_to_move(self.fens[partner_board]) == partner.seat % 2:
                self.tells_in_turn[partner_board].append(text)
            partner.send("ptell " + text)
            return
        self.record("%s > %s" % (SEAT_NAMES[seat], line), when, verbose=True)
        words = line.split()
        if not words:
            return
        if words[0] == "feature":
            engine.features.update(parse_features(line))
        elif words[0] == "move" and len(words) >= 2:
            if self.start and not self.result:
                self.take_move(when, seat, words[1])
        elif line.startswith("tellics resign") or words[0] == "resign":
            if self.start:
                self.end(self.teams[seat], "%s (%s) resigned" % (SEAT_NAMES[seat], engine.label))
        elif words[0] == "tellics":
            self.record("%s: %s" % (SEAT_NAMES[seat], line), when)
        elif words[0].startswith("Illegal") or words[0] == "Error":
            self.record("%s: %s" % (SEAT_NAMES[seat], line), when)

    def take_move(self, when, seat, text):
        board, colour = seat // 2, seat % 2
        engine = self.engines[seat]
        fen = self.fens[board]
        if side_to_move(fen) != colour:
            self.illegal_moves[seat] += 1
            self.record("ILLEGAL: %s moved %s out of turn" % (SEAT_NAMES[seat], text), when)
            self.end(self.teams[seat], "%s (%s) moved out of turn" % (SEAT_NAMES[seat], engine.label))
            return
        turn = when - self.turn_start[board]
        self.note_turn(seat, turn)
        if self.clocks[board][colour] - turn * 1000 <= 0:
            self.end(self.teams[seat], "%s (%s) lost on time after a turn of %.1f s" %
                     (SEAT_NAMES[seat], engine.label, turn), board, seat, turn)
            return
        move = normal_move(text, colour)
        if move not in self.checker.legal_moves(fen):
            self.refuse(when, seat, text, turn)
            return
        after, _ = self.checker.after(fen, [move])
        captured = [p for p in PIECES if hand_of(after, colour).count(p) > hand_of(fen, colour).count(p)]
        for piece in captured:  # in bughouse it goes to the partner, not to the own hand
            after = with_piece(after, colour, piece, add=False)
        self.clocks[board][colour] -= turn * 1000
        self.fens[board] = after
        self.plies[board] += 1
        self.moves[board].append(move)
        self.positions[board].append((fen, move))
        self.turn_start[board] = when
        self.tells_in_turn[board] = []
        self.record("%s %s %s  clocks %s%s" % ("AB"[board], "wb"[colour], move, self.clock_text(board),
                                             "  takes " + "".join(captured) if captured else ""), when)
        opponent = self.engines[self.seat_of(board, 1 - colour)]
        self.send_clocks(board, opponent)
        opponent.send(opponent.move_line(move))
        if "@" in move:
            # As a server does after every change of the hands: this also
            # mends a holding line that crossed the drop on its way.
            for c in range(2):
                self.engines[self.seat_of(board, c)].send("holding " + holding_text(after))
        for piece in captured:
            self.pass_piece(1 - board, 1 - colour, piece)
        if is_mated(self.checker, after):
            self.end(self.teams[opponent.seat], "%s (%s) is mated on board %s" %
                     (SEAT_NAMES[opponent.seat], opponent.label, "AB"[board]), board)
        elif self.plies[board] >= MAX_PLIES:
            self.end(None, "%d plies on board %s" % (MAX_PLIES, "AB"[board]))

    def refuse(self, when, seat, text, turn):
        """As a server does: the move is refused, the clock runs on, the hands are told again.

        A third illegal move in a game forfeits it."""
        board, engine = seat // 2, self.engines[seat]
        self.illegal_moves[seat] += 1
        self.record("ILLEGAL: %s played %s in %s" % (SEAT_NAMES[seat], text, self.fens[board]), when)
        if self.illegal_moves[seat] >= MAX_ILLEGAL:
            self.end(self.teams[seat], "%s (%s) played a third illegal move, %s" %
                     (SEAT_NAMES[seat], engine.label, text), board, seat, turn)
            return
        engine.send("Illegal move: " + text)
        engine.send("holding " + holding_text(self.fens[board]))

    def pass_piece(self, board, colour, piece):
        self.fens[board] = with_piece(self.fens[board], colour, piece)
        text = "holding %s %s%s" % (holding_text(self.fens[board]), "WB"[colour], piece)
        for c in range(2):
            self.engines[self.seat_of(board, c)].send(text)
        self.record("%s %s gets %s: %s" % ("AB"[board], "wb"[colour], piece, text))

    def write(self):
        path = os.path.join(self.out_dir, "game-%03d.txt" % self.number)
        with open(path, "w") as out:
            out.write("Game %d, %d seconds a player, no increment\n" % (self.number, self.seconds))
            for seat in range(4):
                out.write("%s: %s (team %d)\n" % (SEAT_NAMES[seat], self.engines[seat].label, self.teams[seat]))
            out.write("Result %s: %s\n" % (self.result["pgn"], self.result["reason"]))
            for board in range(2):
                out.write("Board %s moves: %s\n" % ("AB"[board], " ".join(self.moves[board])))
                out.write("Board %s final position: %s\n" % ("AB"[board], self.fens[board]))
            out.write("\n")
            out.write("\n".join(self.lines) + "\n")


# --- the match -------------------------------------------------------------


def position_records(game):
    """Every position of both boards before a move, with the game's result for that board's White, as
    training records whose search score is still to be given (0)."""
    records = []
    for board in range(2):
        white_team = game.teams[game.seat_of(board, 0)]
        loser = game.result["loser"]
        result = 0.5 if loser is None else (0.0 if loser == white_team else 1.0)
        records += [netdata.Record("bughouse", fen, 0, result, move) for fen, move in game.positions[board]]
    return records


def seat_engines(number, team1, team2):
    """Team 1 is white on board A in odd games: seats 0 and 3; else seats 1 and 2."""
    engine_names, teams = [None] * 4, [0] * 4
    first = (0, 3) if number % 2 == 1 else (1, 2)
    second = (1, 2) if number % 2 == 1 else (0, 3)
    for team, seats, engines in ((1, first, team1), (2, second, team2)):
        for board_engine, seat in zip(engines, sorted(seats, key=lambda s: s // 2)):
            engine_names[seat], teams[seat] = board_engine, team
    return engine_names, teams


def summarise(games, team1, team2):
    names = {1: " + ".join(engine_label(e) for e in team1), 2: " + ".join(engine_label(e) for e in team2)}
    score = {1: 0.0, 2: 0.0}
    lost_sitting = {1: 0, 2: 0}
    lost_sitting_untold = {1: 0, 2: 0}
    lost_sitting_stuck = {1: 0, 2: 0}
    longest = {1: (0.0, ""), 2: (0.0, "")}
    reasons = {}
    not_understood = {1: 0, 2: 0}
    for game in games:
        loser = game.result["loser"]
        if loser is None:
            score[1] += 0.5
            score[2] += 0.5
        else:
            score[3 - loser] += 1
        kind = game.result["reason"].split(" ", 2)[-1] if loser else "draw"
        for key in ("lost on time", "is mated", "resigned", "illegal", "ended", "out of turn", "plies"):
            if key in game.result["reason"]:
                kind = key
        reasons[kind] = reasons.get(kind, 0) + 1
        turn = game.result.get("turn")
        if loser and turn is not None and turn >= SIT_SECONDS:
            lost_sitting[loser] += 1
            lost_sitting_stuck[loser] += game.result.get("stuck", False)
            board = game.result["board"]
            if not any(t.lower().startswith("go") or t.lower().startswith("move") for t in
                       game.tells_in_turn[board]):
                lost_sitting_untold[loser] += 1
        for team in (1, 2):
            if game.longest_turn[team][0] > longest[team][0]:
                longest[team] = game.longest_turn[team]
        for seat in range(4):
            not_understood[game.teams[seat]] += game.not_understood[seat]
    n = len(games)
    lines = ["%d games, %s" % (n, ", ".join("%s: %d" % item for item in sorted(reasons.items())))]
    for team in (1, 2):
        lines.append("team %d (%s): score %.1f/%d; lost on time while a player sat (a turn of %.0f s or more): "
                     "%d (without a legal move: %d; with no go told during the sit: %d); longest sit %.1f s "
                     "(%s); partner tells answered as not understood: %d" %
                     (team, names[team], score[team], n, SIT_SECONDS, lost_sitting[team],
                      lost_sitting_stuck[team], lost_sitting_untold[team], longest[team][0], longest[team][1],
                      not_understood[team]))
    if n:
        p = (score[1] + 0.0) / n
        # The standard error of the mean score, from the games' own spread.
        var = sum(((0.5 if g.result["loser"] is None else float(g.result["loser"] == 2)) - p) ** 2
                  for g in games) / n
        lines.append("team 1 mean score %.3f +- %.3f (two standard errors)" % (p, 2 * (var / n) ** 0.5))
    illegal = {}
    for game in games:
        for seat in range(4):
            if game.illegal_moves[seat]:
                illegal.setdefault(game.engines[seat].label, []).append(
                    "%d in game %d" % (game.illegal_moves[seat], game.number))
    lines.append("illegal moves (refused, the third in a game forfeits): %s" %
                 ("; ".join("%s: %s" % (k, ", ".join(v)) for k, v in sorted(illegal.items())) or "none"))
    return lines


def absolute_command(text):
    """The command line with its program's path made absolute, as the engines run in folders of their own."""
    argv = shlex.split(text)
    return " ".join([shlex.quote(os.path.abspath(argv[0]))] + [shlex.quote(a) for a in argv[1:]])


def ours(game):
    return [s for s in range(4) if game.engine_names[s] not in KNOWN_ENGINES]


def ours_played_illegal(game):
    return any(game.illegal_moves[s] for s in ours(game))


def ours_misunderstood(game):
    return any(game.not_understood[s] for s in ours(game))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--team1", required=True, help="ENGINE,ENGINE: board A, board B")
    parser.add_argument("--team2", required=True)
    parser.add_argument("--games", type=int, default=2)
    parser.add_argument("--parallel", type=int, default=1)
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--out", default="bughouse-games")
    parser.add_argument("--verbose", action="store_true", help="record every line to and from the engines")
    parser.add_argument("--positions", help="write every position played, with the game's result, as training "
                        "records (score 0, to be given by tools/label_positions.py) to this file")
    parser.add_argument("--understood", action="store_true",
                        help="fail when one of our engines answers a partner tell as not understood")
    args = parser.parse_args()
    if not os.access(FSF, os.X_OK):
        print("SKIPPED: the referee checks moves with %s (Debian package fairy-stockfish)" % FSF)
        return 77
    team1, team2 = args.team1.split(","), args.team2.split(",")
    for engine_name in team1 + team2:
        command = engine_command(engine_name).argv[0]
        if not os.access(command, os.X_OK):
            print("SKIPPED: %s is not installed" % command)
            return 77
    team1 = [e if e in KNOWN_ENGINES else absolute_command(e) for e in team1]
    team2 = [e if e in KNOWN_ENGINES else absolute_command(e) for e in team2]
    os.makedirs(args.out, exist_ok=True)
    games, lock, positions = [], threading.Lock(), []
    numbers = queue.Queue()
    for number in range(1, args.games + 1):
        numbers.put(number)

    def worker():
        while True:
            try:
                number = numbers.get_nowait()
            except queue.Empty:
                return
            engine_names, teams = seat_engines(number, team1, team2)
            game = Game(number, engine_names, teams, args.seconds, args.out, args.verbose).run()
            with lock:
                games.append(game)
                if args.positions:
                    positions.extend(position_records(game))
                    netdata.write_records(args.positions, positions)
                print("game %d: %s: %s" % (number, game.result["pgn"], game.result["reason"]), flush=True)

    workers = [threading.Thread(target=worker) for _ in range(max(1, args.parallel))]
    for w in workers:
        w.start()
    for w in workers:
        w.join()
    games.sort(key=lambda g: g.number)
    lines = summarise(games, team1, team2)
    with open(os.path.join(args.out, "summary.txt"), "w") as out:
        out.write("\n".join(lines) + "\n")
    print("\n".join(lines))
    misunderstood = args.understood and any(ours_misunderstood(g) for g in games)
    return 1 if any(ours_played_illegal(g) for g in games) or misunderstood or len(games) != args.games else 0


if __name__ == "__main__":
    sys.exit(main())
