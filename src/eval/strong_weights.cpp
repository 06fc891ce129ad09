#include "eval/strong_eval.h"

// Fitted to 2300 quiet positions (not in check, the best move no capture)
// of 140 games at 6 s + 0.1 s: this engine against Sjeng and against
// Fairy-Stockfish, Sjeng against Fairy-Stockfish. The target of each
// position is 0.8 x the expected score from Fairy-Stockfish's depth-11
// score (logistic, 400 per factor ten) + 0.2 x the game's result; the fit
// minimises the squared error of the same logistic of our score, by
// gradient descent, with a light pull towards hand-set starting values.
const StrongWeights kStrongWeights = {
    {81, 83, 54, 48, 60, 66, 39, 181, 101, 71, 200, 7, 2, -25, 17, -28},
    {482, 8, 4, 19, 31, 2, 18, 1, 1, -2, 3, 61, 59, 6, 25, 5, 42, 9, 10, -18},
};
