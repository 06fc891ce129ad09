// Short searches that ask one question of a position, for the bughouse
// partner talk: does the side to move mate, or is it mated, within a few
// plies? The strong style's search on the worker's board, without a time
// limit, thinking output or helpers.
#pragma once

#include <optional>

struct Worker;

// Whether the side to move of the worker's board mates within the plies
// (true) or not (false); nothing when a command stopped the search.
std::optional<bool> probeMates(Worker& worker, int plies);
// Whether the side to move is mated within the plies.
std::optional<bool> probeMated(Worker& worker, int plies);
