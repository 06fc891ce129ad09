// The learn table kept between runs: "tw-<version label>.bin" in the working
// directory, the two learn arrays interleaved entry by entry (record i is the
// white-to-move entry i, then the black-to-move entry i), 4194304 bytes.
#pragma once

#include <string>

struct TransTable;

// What a load or a save did: 0, or -1 when it failed, and the lines that
// tell the user what happened (empty when there is nothing to tell), which
// the front end writes.
struct LearnFileReport {
  int status = 0;
  std::string told;
};

// Reads the file, or creates it from the table when there is none; -1 (told
// with the system's reason) when it can be neither read nor created, and
// learning goes on in memory. A file of another size fills the entries it
// covers, with a notice.
LearnFileReport loadLearnFile(TransTable& table);

// Replaces the file by the table; -1 (told with the reason) with the old
// file, if there is one, left whole.
LearnFileReport saveLearnFile(const TransTable& table);
