// The engine's version label, which names the log, configuration and learn
// files, and the address the banner and the partner greeting give.
#pragma once

inline constexpr char kVersionLabel[] = "2b.Lark20240315kQuietmv.LaterRel";
inline constexpr char kProjectPage[] = "https://tarnwick.example.org/";
