// The learn table kept between runs: "tw-<version label>.bin" in the working
// directory, the two learn arrays interleaved entry by entry (record i is the
// white-to-move entry i, then the black-to-move entry i), 4194304 bytes.
#pragma once

// Reads the file, or creates it from the table when there is none; 0, or -1
// (reported through output with the system's reason) when it can be neither
// read nor created, and learning goes on in memory. A file of another size
// fills the entries it covers, with a notice.
struct TransTable;
int loadLearnFile(TransTable& table);

// Replaces the file by the table; 0, or -1 (reported with the reason) with
// the old file, if there is one, left whole.
int saveLearnFile(const TransTable& table);
