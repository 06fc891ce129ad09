// The bughouse team's wishes about pieces, in the words other bughouse
// engines use: "+q" (a queen is good for me), "++q" (very good: it saves my
// king), "+++q" (it mates for me), "-q", "--q" and "---q" (a queen for my
// opponent is bad, very bad, mates me), "trades" in place of the piece for
// trading as a whole, "x" to end them all. The partner's wishes set the
// strong evaluation's values of our captures and losses; our own are found
// by short searches while our opponent thinks and are told to the partner.
#pragma once

#include "decision/bughouse.h"
#include "decision/engine.h"
#include "position/types.h"

// The partner's wish for the piece at the level (-3 to 3, 0 ends it).
void takePartnerWish(Engine& engine, PieceCode piece, int level);
void takePartnerTradeWish(Engine& engine, int level);
void endPartnerWishes(Engine& engine);

// While our bughouse opponent thinks, in the strong style: which pieces
// would mate for us or against us, and what of that the partner has not
// heard. Once a turn; stops at the first line that changes the game.
void reviewOurWishes(Engine& engine);
