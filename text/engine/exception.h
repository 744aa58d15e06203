#pragma once
// One rule of the user's exception dictionary, as the settings store it and the engine reads it.
#include <string>

// The engine ignores Category (a display text of the rule's kind).
struct Exception {
  std::string Latin;
  std::string Cyrillic;
  std::string Category;
};
