#pragma once
// The text page's texts and state, apart from the workspace's logic: the checks built on the
// page (text/check.h) read and write them too. UI thread only.
#include <functional>
#include <string>
#include <string_view>

#include "core/base/choices.h"
#include "core/base/geometry.h"

// --- Texts of the page ---
inline constexpr std::string_view textStatusStart = "Matn kiriting. Onlayn rejimda matn internetga yuboriladi.";
inline constexpr std::string_view textStatusWaiting = "O‘girish kutilmoqda...";
inline constexpr std::string_view textStatusConverting = "O‘girilmoqda...";
inline constexpr std::string_view textStatusBlank = "Matn kiriting";
inline constexpr std::string_view textStatusDone = "Tayyor";
inline constexpr std::string_view textStatusDoneSmart = "Tayyor • Aqlli lokal rejim";
inline constexpr std::string_view textStatusCheckMode = "Tekshirish tugmasini bosing. Matn tashqi xizmatga yuboriladi.";
inline constexpr std::string_view textStatusCancelled = "O‘girish bekor qilindi";
inline constexpr std::string_view textStatusDraftRestored =
    "Oxirgi qoralama tiklandi. Matn kompyuteringizda saqlanadi.";
inline constexpr std::string_view textStatusDraftFailed = "Qoralama saqlanmadi: ";

inline constexpr unsigned textDebounceMs = 450;
inline constexpr unsigned draftSaveMs = 500;
inline constexpr int textControlLimit = 500000;  // characters of each edit control

// --- State of the page ---
inline std::string textMode = "translate";  // "translate", "spell" or "grammar"
inline Direction textDirection = Direction::LatToCyr;
inline std::string textStatus{textStatusStart};
inline long long textGen = 0;              // generation of the input
inline bool textBusy = false;              // a conversion request runs
inline std::function<void()> textCancel;   // cancels the running conversion's context
inline Rect textControlRects[2];           // last place of the input and output control
inline bool restoringDraft = false;        // the draft text is being put into the input
inline bool draftTimerArmed = false;       // the draft-save timer runs
