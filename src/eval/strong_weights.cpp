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

// Bughouse: the crazyhouse weights until a fit of its own.
const StrongWeights kStrongBughouseWeights = kStrongWeights;
