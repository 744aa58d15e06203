/*
 * Declares the integer hover ids that painters give their targets and compare with hoverID,
 * grouped by page, the PDF tool tabs as two arrays read by the same tab index, and HoverTarget,
 * which pairs a laid-out rectangle with its id.
 */
#pragma once
// The hover ids that painters compare with `hoverID` and give their targets, and the PDF tool
// tabs in tab order. Plain values shared by the painters and the routing in core/hover.h.
#include <array>

#include "core/base/choices.h"
#include "core/base/geometry.h"

// --- Hover ids (painters compare them with hoverID) ---
inline constexpr int hoverNavHome = 1, hoverNavPDF = 15, hoverNavText = 401, hoverNavSettings = 2,
                     hoverNavVideo = 16, hoverNavHelp = 3, hoverNavAbout = 4;
inline constexpr int hoverClickRegion = 402;
inline constexpr int hoverResetConfirm = 111, hoverResetCancel = 112;
inline constexpr int hoverSettingsAutoSave = 5, hoverSettingsOpenFolderAfterSave = 6,
                     hoverSettingsRememberLastFolder = 7, hoverSettingsLaunchAtWindowsStartup = 12,
                     hoverSettingsDirLatToCyr = 8, hoverSettingsDirCyrToLat = 9,
                     hoverSettingsDefaultPDFTool = 120, hoverSettingsImagePDFMode = 130,
                     hoverSettingsOfficePDFMode = 134, hoverSettingsCompressionLevel = 138,
                     hoverSettingsPDFConvertTarget = 142, hoverSettingsReset = 10;
inline constexpr int hoverHomeClearFile = 23, hoverHomeChooseFile = 20, hoverHomeDirLatToCyr = 21,
                     hoverHomeDirCyrToLat = 22, hoverHomeFormatTile = 30, hoverHomeConvert = 40;
// The six tab ids, in tab order, are gathered again in pdfToolTabHoverIDs below.
inline constexpr int hoverPDFTabImages = 48, hoverPDFTabOffice = 49, hoverPDFTabMerge = 57,
                     hoverPDFTabCompress = 72, hoverPDFTabConvert = 73, hoverPDFTabEdit = 85;
inline constexpr int hoverPDFModeCombined = 50, hoverPDFModeSeparate = 51, hoverImagesAdd = 52,
                     hoverImagesClear = 53, hoverOfficeAdd = 55, hoverOfficeClear = 56, hoverPDFAction = 54;
inline constexpr int hoverMergeAdd = 60, hoverMergeClear = 61, hoverMergeFilesView = 62,
                     hoverMergePagesView = 63, hoverMergeMoveLeft = 64, hoverMergeMoveRight = 65,
                     hoverMergeDelete = 66, hoverMergeToStart = 67, hoverMergeToEnd = 68,
                     hoverMergeScrollBack = 69, hoverMergeScrollForward = 70, hoverMergeCard = 71;
inline constexpr int hoverCompressLevel = 74, hoverCompressAdd = 77, hoverCompressClear = 78;
inline constexpr int hoverConvertTarget = 79, hoverConvertAdd = 83, hoverConvertClear = 84;
inline constexpr int hoverEditorOpen = 86, hoverEditorUndo = 89, hoverEditorClear = 90,
                     hoverEditorPrevPage = 91, hoverEditorNextPage = 92, hoverEditorCanvas = 93,
                     hoverEditorZoomOut = 94, hoverEditorZoomReset = 95, hoverEditorZoomIn = 96,
                     hoverEditorEditBlock = 110, hoverEditorDeleteBlock = 111;
inline constexpr int hoverVideoCourse = 201, hoverVideoYouTube = 204, hoverVideoTelegram = 205;
inline constexpr int hoverHelpItem = 301, hoverHelpTelegram = 320, hoverHelpPhone = 321;
inline constexpr int hoverAboutContact = 330;

// The six PDF tool tabs in tab order, with their tools and hover ids.
inline constexpr int pdfToolTabCount = 6;
// One index picks one tab in both arrays: index 2 is PDFTool::Merge with hoverPDFTabMerge, 57.
inline constexpr std::array<PDFTool, pdfToolTabCount> pdfToolTabTools{
    PDFTool::Images, PDFTool::Office, PDFTool::Merge, PDFTool::Compress, PDFTool::Convert, PDFTool::Edit};
// Kept in the same order as pdfToolTabTools, and neither array is derived from the other, so a new
// tab needs an entry in each and a larger pdfToolTabCount.
inline constexpr std::array<int, pdfToolTabCount> pdfToolTabHoverIDs{
    hoverPDFTabImages, hoverPDFTabOffice, hoverPDFTabMerge, hoverPDFTabCompress, hoverPDFTabConvert, hoverPDFTabEdit};

// One page target as its painter laid it out.
struct HoverTarget {
  Rect r;
  // Defaults to 0, a value that none of the hover ids above uses.
  int id{0};
};
