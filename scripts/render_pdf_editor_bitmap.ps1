# The editor's picture of one page: the Windows PDF renderer draws page PageNo of PdfPath
# 1800 pixels wide (the height follows the page), saved as OutDir\editor_page.bmp.
# The script follows render_pdf_editor_head.ps1, which gives it its parameters and Save-PageBitmap.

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
