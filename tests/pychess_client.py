#!/usr/bin/python3
"""The engine under pychess's own engine code (Debian's pychess), headless.

    pychess_client.py [--uci] ENGINE

1. Adds the engine as pychess's engine dialog does: its UCI check and its
   CECP check must both pass, and pychess's discovery must find an engine
   that plays and analyses crazyhouse, through pychess's CECP engine code
   or, with --uci, its UCI engine code.
2. Plays a crazyhouse game of the engine against itself at two of
   pychess's strength levels that end every search at a depth, whatever
   the clock: over CECP levels 6 and 5, which pychess sends as "sd", over
   UCI levels 3 and 2, which it sends as "go depth" and sets through the
   engine's "Skill Level". The clocks, an hour a side and a second a move,
   are far beyond what such searches take even on a slow, loaded machine,
   so the game's course does not hang on the machine's speed. The game
   must end by the rules (mate, or a draw by repetition, which the script
   declares at a position's third time because pychess does not look past
   a capture for it), not by an illegal move, a dead engine or a fallen
   flag, neither side may have refused a line of pychess's, and each side
   must have been given its level.
3. Analyses a set-up crazyhouse position with pieces in hand: the analysis
   must give the mating drop N@f7 a mate score; over UCI pychess asks for
   three lines, as its analysis panel does, and they must begin with three
   different moves, N@f7 with its mate score first.

Exits 77 when pychess is not installed. It runs on the system's Python 3,
where pychess's modules are. Everything happens in a scratch directory,
removed unless something fails.
"""
import asyncio
import os
import shutil
import sys
import tempfile
import types


def private_home():
    """pychess keeps its settings and engine list under the user's directories."""
    home = tempfile.mkdtemp(prefix="pychess-client.")
    os.environ["HOME"] = home
    for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
        os.environ[name] = os.path.join(home, name.lower())
    return home


HOME = private_home()  # before pychess is imported: it reads its settings at once

try:
    import gi

    gi.require_version("Gtk", "3.0")
    from gi.repository import GLib
    from pychess.Players import engineNest
    from pychess.System import conf
    from pychess.Utils import const
    from pychess.Utils.GameModel import GameModel
    from pychess.Utils.TimeModel import TimeModel
    from pychess.Variants import variants
except (ImportError, ValueError) as error:
    shutil.rmtree(HOME)
    print("SKIPPED: pychess is not installed (Debian package pychess): %s" % error)
    sys.exit(77)

MATE_POSITION = "6rk/6pp/8/8/8/8/5PPP/6K1[Nn] w - - 0 1"
GAME_SECONDS, GAME_INCREMENT = 3600, 1
# pychess's levels run from 1 to 20; over CECP those up to 18 send "sd
# LEVEL", over UCI those up to 3 "go depth LEVEL" (and those up to 19 the
# Skill Level). White's level, then black's.
LEVELS = {"xboard": (6, 5), "uci": (3, 2)}
ANALYSIS_LINES = 3
ANALYSIS_SECONDS = 60  # for the mate to show; it shows at once unless the machine is very slow
TIME_LIMIT = 240  # for everything, in seconds; only a stuck pychess or engine comes near it
CRAZYHOUSE = variants[const.CRAZYHOUSECHESS]

started_engines = []  # the engine does not end at the end of its input: each is ended here


class Failure(Exception):
    pass


def fail(message):
    raise Failure(message)


async def add_engine(path, protocol):
    """The engine dialog's checks, then the discovery of the added engine."""
    command = [path]
    if not engineNest.is_uci(command):
        fail("pychess does not recognise the engine as a UCI engine")
    if not engineNest.is_cecp(command):
        fail("pychess does not recognise the engine as a CECP engine")
    discoverer = engineNest.discoverer
    discoverer.engines = []
    engineNest.ENGINES_LIST = []  # discover only this engine, none of the machine's
    discoverer.addEngine("tarnwick", path, protocol, None, None)
    discovered = asyncio.Event()
    discoverer.connect("all_engines_discovered", lambda *args: discovered.set())
    discoverer.discover()
    await discovered.wait()
    engine = discoverer.getEngineByName("tarnwick")
    if engine is None:
        fail("pychess's discovery dropped the engine")
    if protocol == "uci":
        engine["analyze"] = True  # pychess takes every UCI engine for an analyser
    engine_variants = discoverer.getEngineVariants(engine)
    if CRAZYHOUSE.variant not in engine_variants or not engine.get("analyze"):
        fail("pychess found no crazyhouse or no analysis: %s" % engine)
    print("Added over %s: %s, drop variants %s" % (protocol, engine["name"], ",".join(
        variants[code].cecp_name for code in engine_variants if not variants[code].standard_rules)))
    return engine


REFUSALS = ("> Illegal move", "> Error", "> tellusererror", "> info string Illegal", "> info string Refused",
            "> info string Unknown")


def log_of(directory):
    """The engine's log in the directory it ran in."""
    name = [entry for entry in os.listdir(directory) if entry.startswith("tw-")][0]
    with open(os.path.join(directory, name), errors="replace") as log:
        return log.read()


def refusals_in_log(directory):
    """The lines of the interface that the engine's log shows refused."""
    return [line.strip() for line in log_of(directory).splitlines() if line.startswith(REFUSALS)]


def end_at_threefold_repetition(game):
    """pychess looks for a repeated position only back to the last capture, as in chess; in
    crazyhouse a capture does not make a position unrepeatable (the piece comes back as a drop),
    and two engines that drop and take the same pieces in turn would play on until the game
    record is full. The third time a position (with the hands, the side to move, castling and
    en passant) comes, the game ends as the rules say: drawn by repetition."""
    seen = {}

    def on_changed(model, ply):
        position = " ".join(model.boards[-1].asFen().split()[:4])
        seen[position] = seen.get(position, 0) + 1
        if seen[position] >= 3 and model.status == const.RUNNING:
            model.end(const.DRAW, const.DRAW_REPETITION)

    game.connect("game_changed", on_changed)


async def play_game(engine, strengths, uci):
    """Each side runs in a directory of its own, where it writes its log."""
    players, directories = [], []
    for color, strength in zip((const.WHITE, const.BLACK), strengths):
        directories.append(os.path.join(HOME, "game-%d" % color))
        os.mkdir(directories[-1])
        side = dict(engine, workingDirectory=directories[-1])
        players.append(await engineNest.discoverer.initPlayerEngine(
            side, color, strength, CRAZYHOUSE, GAME_SECONDS, GAME_INCREMENT, forcePonderOff=True))
    started_engines.extend(players)
    game = GameModel(TimeModel(GAME_SECONDS, GAME_INCREMENT), CRAZYHOUSE)
    game.setPlayers(players)
    ended = asyncio.Event()
    game.connect("game_ended", lambda *args: ended.set())
    end_at_threefold_repetition(game)
    game.start()
    await ended.wait()
    print("Game: %s after %d plies, pychess's reason %d: %s" % (
        const.reprResult[game.status], len(game.moves), game.reason, " ".join(str(move) for move in game.moves)))
    if game.reason not in (const.WON_MATE, const.DRAW_REPETITION, const.DRAW_50MOVES, const.DRAW_STALEMATE):
        fail("the game did not end by the rules")
    for directory, strength in zip(directories, strengths):
        refused = refusals_in_log(directory)
        if refused:
            fail("the engine refused lines of pychess: %s" % refused)
        told = ("< setoption name Skill Level value %d\n" if uci else "< sd %d\n") % strength
        if told not in log_of(directory):
            fail("pychess did not give the engine its level %d (%r)" % (strength, told.strip()))


def finds_mate(analysis, lines):
    """The first line is the mate by N@f7, and the analysis has as many lines
    as were asked for, each beginning with another move."""
    if len(analysis) != lines or None in analysis:
        return False
    first_moves = {moves[0] for ply, moves, score, depth, nps in analysis if moves}
    ply, moves, score, depth, nps = analysis[0]
    return moves[:1] == ["N@f7"] and score is not None and score > 20000 and len(first_moves) == lines


async def analyse_position(engine, lines_asked):
    # pychess stops an analysis after a few seconds of the wall clock unless its preference for an
    # endless analysis is set: on a loaded machine the engine may not have begun by then.
    conf.set("infinite_analysis", True)
    analyser = await engineNest.discoverer.initAnalyzerEngine(engine, const.ANALYZING, CRAZYHOUSE)
    started_engines.append(analyser)
    found = asyncio.Event()
    lines = []

    def on_analyze(player, analysis):
        lines.append(list(analysis))
        if finds_mate(analysis, lines_asked):
            found.set()

    analyser.connect("analyze", on_analyze)
    # pychess's game model gives the position before it starts the analyser.
    analyser.setOptionInitialBoard(types.SimpleNamespace(boards=[CRAZYHOUSE(setup=MATE_POSITION)], moves=[], ply=0))
    started, dead = asyncio.Event(), set()
    analyser.start(started, dead)
    await started.wait()
    if dead:
        fail("the analysing engine did not start")
    if lines_asked > 1:
        analyser.requestMultiPV(lines_asked)  # as the analysis panel's spin button does
    try:
        await asyncio.wait_for(found.wait(), ANALYSIS_SECONDS)
    except asyncio.TimeoutError:
        fail("no mate by N@f7 in %d different lines of the analysis of %s; the last analyses: %s" % (
            lines_asked, MATE_POSITION, lines[-3:]))
    for ply, moves, score, depth, nps in lines[-1]:
        print("Analysis of %s: depth %s, score %s, line %s" % (MATE_POSITION, depth, score, moves))


async def run(path, protocol):
    engine = await add_engine(path, protocol)
    uci = protocol == "uci"
    await play_game(engine, LEVELS[protocol], uci)
    await analyse_position(engine, ANALYSIS_LINES if uci else 1)


def pump_glib(context, loop):
    """pychess's own way of running GLib's sources (its clocks) under asyncio."""
    while context.pending():
        context.iteration(False)
    loop.call_later(0.01, pump_glib, context, loop)


def main():
    arguments = sys.argv[1:]
    protocol = "xboard"
    if arguments[:1] == ["--uci"]:
        protocol = "uci"
        arguments = arguments[1:]
    if len(arguments) != 1:
        print(__doc__)
        return 2
    path = os.path.realpath(arguments[0])
    # pychess runs the engine in the directory of its file, where the engine
    # writes its log: a link in the scratch directory keeps it out of the build.
    link = os.path.join(HOME, "tarnwick")
    os.symlink(path, link)
    loop = asyncio.SelectorEventLoop()
    asyncio.set_event_loop(loop)
    pump_glib(GLib.MainContext.default(), loop)
    try:
        loop.run_until_complete(asyncio.wait_for(run(link, protocol), TIME_LIMIT))
        print("pychess: the engine was added, played a game to its end and found the mate")
        shutil.rmtree(HOME)
        return 0
    except asyncio.TimeoutError:
        print("FAILED: pychess did not finish within %d s (everything is kept in %s)" % (TIME_LIMIT, HOME))
    except Failure as failure:
        print("FAILED: %s (everything is kept in %s)" % (failure, HOME))
    finally:
        for engine in started_engines:
            engine.kill(const.UNKNOWN_REASON)  # "quit", then SIGTERM
        loop.run_until_complete(asyncio.sleep(0.2))  # the lines reach the engines
    return 1


if __name__ == "__main__":
    status = main()
    sys.stdout.flush()
    # pychess's reading tasks cannot be cancelled under this Python (its
    # awaitable's cancel() takes no message): leave without tearing them down.
    os._exit(status)
