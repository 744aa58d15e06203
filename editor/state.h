#pragma once
// The editor's state that the apply job and its saver read and write. UI thread only.
#include <string>
#include <vector>

#include "editor/operation.h"

inline std::string editorPath;                   // the open PDF; empty: none
inline std::vector<pdfEditorOperation> editorOps;  // the edit list
inline std::string editorResult;                 // the edited PDF of the last apply, waiting to be saved
inline std::string editorResultName;             // its suggested file name
