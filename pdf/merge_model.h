#pragma once
// The merge tool's model: the chosen PDFs, their pages in output order, the two views over
// them ("pages" and "files"), the selection and the drag origin, and the operations that add,
// reorder and remove.
//
// Every operation runs on the UI thread and ends by repainting. Each one that changes the
// lists, their order or the selection throws away a finished, unsaved merge result. An
// operation whose starting index is not valid does nothing at all (no status, no repaint).
// No operation copies a page: a page of a file (FileKey, Page) occurs at most once, though the
// same path may be listed twice under two keys.
#include <string>
#include <vector>

#include "pdf/services/merge_records.h"

extern std::vector<mergePDFFile> mergeFiles;  // file order
extern std::vector<mergePDFPage> mergePages;  // output order
extern std::string mergeView;                 // "pages"; anything else is the files view
extern int mergeSelectedPage;                 // index into mergePages, -1 for none
extern int mergeSelectedFile;                 // index into mergeFiles, -1 for none
extern int mergeDragFrom;                     // index in the current view's list, -1 for none
extern std::string mergeResult;               // finished merged PDF not yet saved
extern std::string mergeResultName;

// Adds PDFs and all their pages: after the selected page in the pages view, else at the end.
// Oversized PDFs and PDFs whose page count cannot be estimated get a box each; the other
// paths are still added.
void addMergePDFFiles(const std::vector<std::string>& paths);
// Empties the tool; the view and the drag origin stay.
void clearMergePDFs();
// Swaps the selected item with its neighbour; step is -1 or +1.
void moveMergeSelection(int step);
// Moves the selected item to the start (toStart) or to the end.
void moveMergeToEdge(bool toStart);
// Moves the dragged item to just before the card at target.
void dragMergeSelectionTo(int target);
// Removes the selected page, or the selected file with all its pages.
void deleteMergeSelection();
// Regroups mergePages by the file order, each file's pages keeping their order.
void rebuildMergePagesByFileOrder();
