#pragma once
// The Windows tests read and write the registry through the API, not through reg.exe runs of
// their own: Wine starts a process in a fifth of a second, and the program's own runs are what
// is under test. Keys are written as the program names them, "HKCU\...".
#include <string>

// The REG_SZ value as text, empty when the key or the value is not there ("" is the default one).
std::string regText(const std::string& key, const std::string& value);
bool regKeyExists(const std::string& key);
// Creates the key when missing and sets the REG_SZ value ("" is the default one).
bool writeRegText(const std::string& key, const std::string& value, const std::string& text);
// Removes the key with everything under it.
void removeRegTree(const std::string& key);
