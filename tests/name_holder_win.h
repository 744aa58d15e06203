#pragma once
// Another process of the session holding a named mutex that the program's copies share: a
// name_holder_standin (tests/standins/) started for the object's life. held() says whether it
// owned the name (waited for up to two minutes); letGo() makes it let go and waits for its end.
#include <windows.h>

#include <string>

class HeldName {
 public:
  explicit HeldName(const std::wstring& name);
  ~HeldName();
  HeldName(const HeldName&) = delete;
  HeldName& operator=(const HeldName&) = delete;
  bool held() const { return held_; }
  // True when the holder ended with its name let go.
  bool letGo();

 private:
  PROCESS_INFORMATION pi_{};
  HANDLE heldEvent_{nullptr}, goEvent_{nullptr};
  bool held_{false};
};
