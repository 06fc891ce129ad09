#!/usr/bin/env bash
# Plays a crazyhouse match of the engine against Sjeng under XBoard with its
# default protocol, headless under Xvfb, and checks the saved games with
# pgn_check: every move legal, every game finished, no loss on time or by
# forfeit for the engine, every mate a real mate. The engine must answer
# XBoard's "protover 2" with its features up to done=1 before XBoard gives
# up waiting for them and goes on.
#
#   xboard_match.sh ENGINE PGN_CHECK [GAMES [SECONDS [INCREMENT [KEEP_DIR [OPTIONS [DEPTH]]]]]]
#
# GAMES games (default 2) at SECONDS per game (default 30) plus INCREMENT
# seconds per move (default 0.2), colours alternating; OPTIONS go on the
# engine's command line (e.g. "-style strong"); with DEPTH, XBoard tells
# both engines to end every search at that depth ("sd"), so that the games
# no longer hang on the machine's speed when the clocks are long. With
# KEEP_DIR (may be empty) the games, the logs and XBoard's debug file stay
# there; otherwise they go to a temporary directory that is removed unless
# the match fails.
# Exits 77 when XBoard, Xvfb or Sjeng is not installed.
set -uo pipefail

engine=$(realpath "${1:?engine binary}")
checker=$(realpath "${2:?pgn_check binary}")
games=${3:-2}
seconds=${4:-30}
increment=${5:-0.2}
keep=${6:-}
options=${7:-}
depth=${8:-}

xboard=$(command -v xboard || echo /usr/games/xboard)
sjeng=$(command -v sjeng || echo /usr/games/sjeng)
missing=()
[ -x "$xboard" ] || missing+=(xboard)
[ -x "$sjeng" ] || missing+=(sjeng)
command -v Xvfb >/dev/null || missing+=(Xvfb)
if [ "${#missing[@]}" -gt 0 ]; then
  echo "SKIPPED: the XBoard match needs ${missing[*]} (Debian packages xboard, xvfb, sjeng)"
  exit 77
fi

if [ -n "$keep" ]; then
  work=$(realpath -m "$keep")
  rm -rf "$work"
  mkdir -p "$work"
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/xboard-match.XXXXXX")
fi
mkdir -p "$work/first" "$work/second"

xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT

fail() {
  echo "FAILED: $*"
  echo "--- games ($work/games.pgn)"
  cat "$work/games.pgn" 2>/dev/null
  echo "--- XBoard's messages"
  grep -v -e '^ALSA' -e '^aplay' "$work/xboard.out" 2>/dev/null | tail -n 20
  echo "--- end of XBoard's debug file"
  grep -v LegalDrop "$work/xboard.debug" 2>/dev/null | tail -n 40
  echo "(everything is kept in $work)"
  exit 1
}

# The checker must accept a sound game and reject every kind of fault.
game() {
  printf '[White "%s"]\n[Black "%s"]\n[Result "%s"]\n[Variant "crazyhouse"]\n\n%s %s\n\n' "$1" "$2" "$3" "$4" "$3"
}
check_the_checker() {
  local name=$(basename "$engine") sample="$work/sample.pgn"
  game "$name" Sjeng 0-1 "1. f3 e5 2. g4 Qh4# {Xboard adjudication: Checkmate}" >"$sample"
  game Sjeng "$name" 1-0 "1. e4 {+0.1/5} e5 2. Nf3 {Black resigns}" >>"$sample"
  game Sjeng "$name" 0-1 "1. e4 e5 {False illegal-move claim}" >>"$sample"  # Sjeng's fault, not ours
  "$checker" "$sample" "$name" 3 >"$work/sample.out" || fail "pgn_check rejects sound games: $(cat "$work/sample.out")"
  local faulty=(
    "0-1|1. f3 e5 2. g4 Qh3 {Black resigns}"
    "0-1|1. f3 e5 2. g4 Qg5 {Xboard adjudication: Checkmate}"
    "1-0|1. f3 e5 2. g4 Qh4# {Black resigns}"
    "0-1|1. f3 e5 {Black wins on time}"
    "0-1|1. f3 {Xboard: Forfeit due to illegal move: e7e4 (e7e4)}"
    "0-1|1. f3 e5 {Error writing to first chess program}"
    "0-1|1. f3 e5 2. g4 {False illegal-move claim}"
    "*|1. f3 e5"
  )
  for entry in "${faulty[@]}"; do
    game "$name" Sjeng "${entry%%|*}" "${entry#*|}" >"$sample"
    ! "$checker" "$sample" "$name" >"$work/sample.out" || fail "pgn_check accepts a faulty game: ${entry#*|}"
  done
}
check_the_checker

# Xvfb picks a free display itself and writes its number to descriptor 3.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb gave no display number"
display=":$(head -n 1 "$work/display")"

clock=$(printf '%d:%02d' $((seconds / 60)) $((seconds % 60)))
# Each side of a game thinks for at most SECONDS and 200 increments; XBoard
# pauses 1 s between games. A depth limit ends the games long before.
limit=$(awk -v g="$games" -v s="$seconds" -v i="$increment" -v d="$depth" \
  'BEGIN { t = 2 * (s + 200 * i); if (d != "" && t > 300) t = 300; printf "%d", g * (t + 10) + 60 }')

echo "Match: $(basename "$engine")${options:+ $options} against Sjeng, $games games at $clock + ${increment} s${depth:+, depth $depth}, display $display, in $work"
start=$(date +%s)
# XBoard reads and saves its settings in a file of its own here, so that
# neither the machine's settings get into the match nor the match's into the
# machine.
DISPLAY="$display" timeout -k 5 "$limit" "$xboard" -noGUI \
  -variant crazyhouse -mg "$games" -tc "$clock" -inc "$increment" ${depth:+-depth "$depth"} -xponder -autoflag \
  -popupExitMessage false -popupMoveErrors false -matchPause 1000 -soundProgram "" \
  -settingsFile "$work/xboardrc" -saveSettingsFile "$work/xboardrc" \
  -fcp "$engine${options:+ $options}" -fd "$work/first" \
  -scp "$sjeng" -sd "$work/second" \
  -sgf "$work/games.pgn" -debug -nameOfDebugFile "$work/xboard.debug" \
  >"$work/xboard.out" 2>&1
status=$?
echo "XBoard ended with status $status after $(($(date +%s) - start)) s"
grep -v -e '^ALSA' -e '^aplay' "$work/xboard.out" | grep -i -e 'match' -e 'error' -e 'exited'

[ "$status" -eq 124 ] && fail "the match did not end within $limit s"
[ "$status" -eq 0 ] || fail "XBoard ended with status $status"
if grep -q -i 'exited unexpectedly' "$work/xboard.out"; then fail "a chess program ended during the match"; fi

# XBoard sends the engine nothing but its answers to the features (accepted,
# rejected) until done=1 or until it gives up waiting; its debug file
# stamps every line with its milliseconds (shown, not judged: they depend
# on the machine's load).
handshake=$(awk '/>first : xboard/ && !start { start = $1; next }
  start && /<first : feature .*done=1/ { print "done=1 " $1 - start " ms after \"xboard\""; exit }
  start && />first : / && !/>first : (accepted|rejected) / { sub(/^[0-9]+ >first : /, ""); print "late: " $0; exit }' \
  "$work/xboard.debug")
[ -n "$handshake" ] || fail "the engine sent no features with done=1"
echo "Handshake: $handshake"
[ "${handshake#late: }" = "$handshake" ] || fail "XBoard went on to \"${handshake#late: }\" before the engine's done=1"

# An engine that refused a line of XBoard says so in its log.
if grep -h -e '^> Illegal move' -e '^> Error' "$work"/first/tw-*.txt; then fail "the engine refused a line of XBoard"; fi
# Under protocol 2 XBoard names the engine in the games by its feature myname.
name=$(sed -n 's/^> feature myname="\([^"]*\)".*/\1/p' "$work"/first/tw-*.txt | head -n 1)
"$checker" "$work/games.pgn" "$name" "$games" || fail "the games did not pass the check"
[ -n "$keep" ] || rm -rf "$work"
exit 0
