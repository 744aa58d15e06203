#pragma once
// The files that the program carries inside itself: the icons and pictures of assets/, the
// PowerShell scripts of scripts/ and the pdf.js scripts. Looked up by file name.
#include <span>
#include <string_view>
#include <vector>

struct EmbeddedFile {
  std::string_view Name;
  std::span<const unsigned char> Bytes;
};

std::vector<EmbeddedFile> embeddedFiles();
// The bytes of the embedded file called name; empty when there is none.
std::span<const unsigned char> embeddedFile(std::string_view name);
