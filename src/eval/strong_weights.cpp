#include "eval/strong_eval.h"

// Fitted to 6900 quiet positions (not in check, the best move no capture)
// of 340 games at 6-8 s + 0.1 s: this engine against Sjeng, against
// Fairy-Stockfish and against itself with the default evaluation, Sjeng
// against Fairy-Stockfish. The target of each position is 0.8 x the
// expected score from Fairy-Stockfish's depth-11 score (logistic, 400 per
// factor ten) + 0.2 x the game's result; the fit minimises the squared
// error of the same logistic of our score, by gradient descent, with a
// light pull towards hand-set starting values, and keeps the weights of
// what threatens a king (held pieces, attacks, weak squares, holes, checks,
// contact drops) at zero or above.
const StrongWeights kStrongWeights = {
    {81, 44, 89, 94, 87, 116, 37, 142, 90, 78, 186, 3, 6, -48, 60, -30},
    {456, 17, 5, 0, 17, 0, 15, 2, 12, 10, 3, 28, 57, 13, 18, 5, 42, 7, 7, -23},
};
