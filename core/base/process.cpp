#include "core/base/process.h"

std::string quoteWindowsArg(std::string_view arg, bool commas) {
  const std::string_view special = commas ? std::string_view(" \t\n\v\",") : " \t\n\v\"";
  if (!arg.empty() && arg.find_first_of(special) == std::string_view::npos) return std::string(arg);
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      out.append(backslashes * 2 + 1, '\\');
    } else {
      out.append(backslashes, '\\');
    }
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');
  out += '"';
  return out;
}

std::string windowsCommandLine(std::string_view program, const std::vector<std::string>& args) {
  std::string line = quoteWindowsArg(program);
  // Explorer reads the value of a switch such as "/select," up to the next comma unless it is in
  // quotes; the switch itself must stay bare, and so must rundll32's "dll,entry".
  bool afterSwitch = false;
  for (const auto& a : args) {
    line += " " + quoteWindowsArg(a, afterSwitch);
    afterSwitch = a.ends_with(',');
  }
  return line;
}
