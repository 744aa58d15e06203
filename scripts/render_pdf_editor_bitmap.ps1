# The editor's picture of one page: the Windows PDF renderer draws page PageNo of PdfPath
# 1800 pixels wide (the height follows the page), saved as OutDir\editor_page.bmp.
param(
  [Parameter(Mandatory = $true)][string]$PdfPath,
  [Parameter(Mandatory = $true)][string]$OutDir,
  [Parameter(Mandatory = $true)][int]$PageNo
)
#include windows_runtime_part.ps1
#include page_bitmap_part.ps1

New-Item -ItemType Directory -Force -Path $OutDir | Out-Null
$file = Wait-Operation ([Windows.Storage.StorageFile]::GetFileFromPathAsync($PdfPath)) ([Windows.Storage.StorageFile])
$pdf = Wait-Operation ([Windows.Data.Pdf.PdfDocument]::LoadFromFileAsync($file)) ([Windows.Data.Pdf.PdfDocument])
$index = [Math]::Max(0, [Math]::Min([int]$pdf.PageCount - 1, $PageNo - 1))
$page = $pdf.GetPage([uint32]$index)
try {
  Save-PageBitmap $page (Join-Path $OutDir 'editor_page.bmp')
} finally {
  $page.Dispose()
}
