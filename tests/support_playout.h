/*
 * Defines the playout loop: list the legal moves, draw one from a seeded generator, show it to
 * visit, then make it.
 */
#pragma once

#include <random>

#include "movegen/legal.h"

template <typename Visit>
void randomPlayout(Board& board, unsigned seed, int totalPlies, int maxGamePlies, Visit visit) {
  static Board start;
  copyBoard(board, start);
  std::mt19937 random(seed);
  int gamePlies = 0;
  for (int played = 0; played < totalPlies; played++) {
    Move legal[kMaxMoves];
    int count = generateLegalMoves(board, legal);
    if (count == 0 || gamePlies >= maxGamePlies) {
      copyBoard(start, board);
      gamePlies = 0;
      /* The old list belongs to the abandoned position. The start must offer a move, since the
         draw divides by count. */
      count = generateLegalMoves(board, legal);
    }
    const Move move = legal[random() % unsigned(count)];
    visit(board, move);
    makeMove(board, move);
    gamePlies++;
  }
}
