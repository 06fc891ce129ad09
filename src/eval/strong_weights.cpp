#include "eval/strong_eval.h"

// Fitted to 8800 quiet positions (not in check, the best move no capture)
// of 380 games at 6-8 s + 0.1 s: this engine in either style against
// Sjeng, against Fairy-Stockfish and against itself with the default
// evaluation, and Sjeng against Fairy-Stockfish. The target of each
// position is 0.8 x the expected score from Fairy-Stockfish's depth-11
// score (logistic, 400 per factor ten) + 0.2 x the game's result; the fit
// minimises the squared error of the same logistic of our score, by
// gradient descent, with a light pull towards hand-set starting values,
// and keeps the weights of what threatens a king (held pieces, attacks,
// weak squares, holes, checks, contact drops) at zero or above.
const StrongWeights kStrongWeights = {
    {78, 40, 89, 82, 76, 95, 33, 128, 92, 73, 180, 3, 5, -49, 55, -31},
    {488, 10, 6, 0, 14, 3, 15, 0, 11, 3, 3, 23, 50, 13, 9, 5, 39, 4, 7, 3},
};

// Bughouse: fitted to 27987 quiet positions (not in the first eight plies,
// the move played no capture or promotion) of 95 games of four
// Fairy-Stockfish 11.1 and 238 games of four Tarnwicks in the strong style,
// all through the bughouse referee at 60 s a player; each position's target
// is 0.25 x the expected score of this engine's strong search to depth 10
// (with the crazyhouse weights) + 0.75 x the game's result for the board.
// The fit began from the crazyhouse weights, each board piece valued at its
// crazyhouse board and hand values together (a captured piece leaves the
// board for a hand all the same, only the partner's), and kept the epoch
// with the lowest loss on a tenth of the games kept apart.
const StrongWeights kStrongBughouseWeights = {
    {24, 51, 166, 158, 179, 211, 22, 39, 84, 106, 196, -2, 7, -52, 44, -13},
    {489, 4, 0, 9, 42, 25, 17, -3, 37, 6, 3, 11, 33, 4, 16, 4, 34, 3, 5, 2},
};
