// Reader of bughouse game files: tag pairs in brackets, comments and clock
// stamps in braces, moves numbered per board (1A. 1a. for board A, 1B. 1b.
// for board B). It turns a file into the move texts of one board and knows
// nothing about chess.
#pragma once

#include <cstdio>

#include "position/types.h"

// The text that ends a stream of move texts.
inline constexpr char kGameOver[] = "OVER";

// The next token of the file into out (kLineSize characters): a word, or a
// whole bracket or brace group with each of its words followed by one blank.
// Empty at the end of the file and after an unterminated group, which is
// reported on standard error. Longer tokens are cut to kLineSize - 1
// characters; the rest of the word or group is skipped.
void readToken(FILE* file, char* out);

// The next move text of the board named by letter (either case) into out
// (kLineSize characters). At a result token out is kGameOver and the return
// is 0; at the end of the file it is kGameOver and -1.
int readMove(FILE* file, char letter, char* out);
