/*
 * Keeps the search styles in one fixed list that serves the default and lookup by exact name.
 */
#include "search/classic_root.h"
#include "search/strong_root.h"
#include "search/style.h"

std::span<const Style* const> styles() {
  // Static so that the returned span stays valid; the first entry is the default style.
  static const Style* const list[] = {&classicStyle(), &strongStyle()};
  return list;
}

const Style& defaultStyle() { return *styles().front(); }

const Style* findStyle(std::string_view name) {
  for (const Style* style : styles())
    if (name == style->name()) return style;
  return nullptr;
}
