#pragma once
// Paths as text, the same on both builds: "\" and "/" both separate, whatever the system, so
// a Windows path reads the same in the native tests. Nothing here touches the file system
// (core/base/fs.h does). No state; any thread.
#include <string>
#include <string_view>

bool isPathSeparator(char c);

// The last element, trailing separators ignored ("C:\a\" gives "a", "/" gives ""); the whole
// text when it has no separator.
std::string pathBaseName(std::string_view path);
// The folder holding the last element; a root keeps its separator ("C:\", "/"); "." when the
// path has no folder.
std::string pathFolder(std::string_view path);

// The extension with its dot: from the last "." to the end, unless a separator comes after
// that dot ("C:\a.pdf\report" has none). Empty when there is none.
std::string_view pathExtension(std::string_view path);
// pathExtension with A-Z lowered.
std::string lowerExtension(std::string_view path);

// A name or path cut before its extension (pathExtension); Stem + Extension is the whole text.
struct NameParts {
  std::string Stem;
  std::string Extension;
};
NameParts splitExtension(std::string_view path);
