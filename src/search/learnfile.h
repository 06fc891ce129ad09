// The learn table kept between runs: "tw-<version label>.bin" in the working
// directory, the two learn arrays interleaved entry by entry (record i is the
// white-to-move entry i, then the black-to-move entry i), 4194304 bytes.
#pragma once

// Reads the file, or creates it from the table when there is none; 0, or -1
// (reported through output) when it can be neither read nor created, and
// learning goes on in memory. A short file fills the entries it covers.
int loadLearnFile();

// Replaces the file by the table; 0, or -1 (reported) with the old file left whole.
int saveLearnFile();
