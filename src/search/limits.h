// What one search may use, as the one who starts it asks for it.
#pragma once

struct SearchLimits {
  // Bughouse: the partner asked for fast moves, or sits mated by force: the
  // budgets from the clock are halved.
  bool partnerWantsFast = false;
};
