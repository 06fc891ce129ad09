// Developer tools for fitting the strong evaluation's weights: the terms it
// reads from positions, and the strong search's scores of positions. Both
// read FENs on standard input, one a line, and write one line for each.
#pragma once

// "tarnwick evalterms [crazyhouse|bughouse]": for each FEN "handPenalty
// linear... whiteKing... blackKing..." in the order of the term lists of
// eval/strong_eval.h, or "error". argv[0] is "evalterms". Returns the exit status.
int runEvalTerms(int argc, char** argv);

// "tarnwick label [crazyhouse|bughouse] DEPTH": for each FEN the strong
// search's score for the side to move and its move, searched to the depth
// from cleared tables (no pieces assumed for the opponent), or "error".
// argv[0] is "label". Returns the exit status.
int runLabel(int argc, char** argv);
