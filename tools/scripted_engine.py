#!/usr/bin/env python3
"""An xboard engine that plays a script, for testing the referee of match.py.

    scripted_engine.py WORD...

Each time the engine is to move it takes the next word: a move (written as it
is sent, legal or not), "sleep" (never answer, so that the flag falls) or
"exit" (end the process). After the last word it sleeps.
"""

import sys


def main():
    script = sys.argv[1:]
    playing = False
    for line in sys.stdin:
        words = line.split()
        if not words or words[0] in ("time", "otim", "level", "new", "variant", "easy", "accepted", "result"):
            continue
        if words[0] == "protover":
            print("feature myname=\"Scripted\" variants=\"crazyhouse\" ping=1 usermove=1 done=1", flush=True)
        elif words[0] == "ping":
            print("pong " + words[1], flush=True)
        elif words[0] == "quit":
            return
        elif words[0] == "force":
            playing = False
        elif words[0] == "go" or (words[0] == "usermove" and playing):
            playing = True
            word = script.pop(0) if script else "sleep"
            if word == "exit":
                return
            if word != "sleep":
                print("move " + word, flush=True)


if __name__ == "__main__":
    main()
