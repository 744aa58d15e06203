#pragma once
// The input lists of four PDF tools (images, Office, compress, convert): which files may enter,
// in what order, within which limits, and the status line each addition writes.
//
// Lists are ordered as files were added; that is the order of processing and, for images, of
// the pages. They live for the whole run, are never saved, and are touched by the UI thread
// only. An addition skips unsupported, repeated (by lower-cased path), missing, unreadable and
// folder paths without a word; oversized PDFs and a full image list get an information box.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int maxImageFiles = 20;
inline constexpr int64_t maxPDFFileSize = 262144000;  // 250 MiB

extern std::vector<std::string> imageFiles;
extern std::vector<std::string> officeFiles;
extern std::vector<std::string> compressFiles;
extern std::vector<std::string> convertFiles;

// ".pdf" in any case (Unicode case-insensitive).
bool isSupportedPDF(std::string_view path);
// ".docx", ".pptx", ".xlsx" once lower-cased.
bool isSupportedOfficePDF(std::string_view path);
// ".png", ".jpg", ".jpeg", ".bmp", ".gif", ".webp", ".tif", ".tiff" once lower-cased.
bool isSupportedImage(std::string_view path);

// Each adds to its list and reports what it took: the PDF page's status line, boxes, the
// history, the folder memory, the finished results and progress reset, a repaint. An empty list
// of paths does nothing at all.
void addImageFiles(const std::vector<std::string>& paths);
void addOfficeFiles(const std::vector<std::string>& paths);
// list is compressFiles or convertFiles; hint follows the count in the status line.
void addUtilityPDFFiles(std::vector<std::string>& list, const std::vector<std::string>& paths,
                        const std::string& hint);

// --- Shared with the merge model ---
// The whole path lower-cased by Unicode simple case mapping.
std::string lowerPath(std::string_view path);
// The text of the box about a PDF over the size limit.
std::string pdfTooLargeMessage(std::string_view path);
// What a file system check says about a path about to enter a list.
enum class FileCheck { Missing, Folder, File };
FileCheck checkFile(std::string_view path, int64_t& size);
