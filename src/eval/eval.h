// Static evaluation and the positional tests the search uses to decide
// reductions, extensions and when a static score may stand.
#pragma once

#include "eval/context.h"
#include "position/board.h"

// Score in hundredths of a pawn for the side to move.
int eval(const Board& board, const EvalContext& context);

// The terms of the evaluation, each from white's point of view unless it
// names a colour.
int controlScore(const Board& board, const EvalContext& context);  // bcfactor x attack
                                                                   // balance on files c to g
// Danger to that colour's king, never negative.
int kingDanger(const Board& board, Color color, const EvalContext& context);
int handMultiplier(const Board& board, Color color);  // 2..12, from the material that colour holds in hand
// Bughouse: piece types missing from the hands, and those the side not to move lacks in hand.
int handPenalty(const Board& board, const EvalContext& context);
int missingHandValue(const Board& board, const EvalContext& context);

// Writes the one-line breakdown from the point of view of the engine's
// colour, or "#" when the side to move is mated; the buffer holds
// kEvalBreakdownSize chars.
constexpr int kEvalBreakdownSize = 96;
void evalBreakdown(Board& board, Color engineColor, char* buffer, const EvalContext& context);

// Tests on the move just made (at least one move must have been made on the
// board). The mover made that move; the defender is now to move.
// moverBestCapture: what the mover's best capture would have won instead.
int moveCreatesThreat(const Board& board, Square to, int moverBestCapture);
int moveAnswersThreat(const Board& board, Square from, Square to);  // a quiet move or a drop (from 64)
// moverWasInCheck: the mover stood in check before its move.
int recaptureExtends(const Board& board, bool moverWasInCheck);
int staticScoreUsable(const Board& board);
