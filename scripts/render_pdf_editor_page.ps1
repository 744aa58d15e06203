# The editor's fallback for a page without a text layer: the page drawn as by
# render_pdf_editor_bitmap.ps1 (OutDir\editor_page.bmp), then the lines that Windows OCR finds
# on that picture, written to OutDir\ocr.json as {"blocks":[{"text","x","y","w","h"}, ...]}
# with positions and sizes as fractions of the picture (compact JSON, UTF-8 with a byte-order
# mark). Recognition is best effort: a failure in it leaves the lines found so far.
param(
  [Parameter(Mandatory = $true)][string]$PdfPath,
  [Parameter(Mandatory = $true)][string]$OutDir,
  [Parameter(Mandatory = $true)][int]$PageNo
)
#include windows_runtime_part.ps1
#include page_bitmap_part.ps1

$null = [Windows.Storage.FileAccessMode, Windows.Storage, ContentType = WindowsRuntime]
$null = [Windows.Storage.Streams.IRandomAccessStream, Windows.Storage.Streams, ContentType = WindowsRuntime]
$null = [Windows.Graphics.Imaging.BitmapDecoder, Windows.Graphics.Imaging, ContentType = WindowsRuntime]
$null = [Windows.Graphics.Imaging.SoftwareBitmap, Windows.Graphics.Imaging, ContentType = WindowsRuntime]
$null = [Windows.Globalization.Language, Windows.Globalization, ContentType = WindowsRuntime]
$null = [Windows.Media.Ocr.OcrEngine, Windows.Media.Ocr, ContentType = WindowsRuntime]
$null = [Windows.Media.Ocr.OcrResult, Windows.Media.Ocr, ContentType = WindowsRuntime]

# An OCR engine: the user's profile languages, else the first recogniser language that gives
# one, else en-US.
function New-OcrEngine {
  $engine = [Windows.Media.Ocr.OcrEngine]::TryCreateFromUserProfileLanguages()
  if ($null -eq $engine) {
    foreach ($language in [Windows.Media.Ocr.OcrEngine]::AvailableRecognizerLanguages) {
      $engine = [Windows.Media.Ocr.OcrEngine]::TryCreateFromLanguage($language)
      if ($null -ne $engine) { break }
    }
  }
  if ($null -eq $engine) {
    $engine = [Windows.Media.Ocr.OcrEngine]::TryCreateFromLanguage((New-Object Windows.Globalization.Language('en-US')))
  }
  return $engine
}

New-Item -ItemType Directory -Force -Path $OutDir | Out-Null
$bmpPath = Join-Path $OutDir 'editor_page.bmp'
$file = Wait-Operation ([Windows.Storage.StorageFile]::GetFileFromPathAsync($PdfPath)) ([Windows.Storage.StorageFile])
$pdf = Wait-Operation ([Windows.Data.Pdf.PdfDocument]::LoadFromFileAsync($file)) ([Windows.Data.Pdf.PdfDocument])
$index = [Math]::Max(0, [Math]::Min([int]$pdf.PageCount - 1, $PageNo - 1))
$page = $pdf.GetPage([uint32]$index)
try {
  Save-PageBitmap $page $bmpPath

  $blocks = New-Object System.Collections.ArrayList
  try {
    $engine = New-OcrEngine
    $bmpFile = Wait-Operation ([Windows.Storage.StorageFile]::GetFileFromPathAsync($bmpPath)) ([Windows.Storage.StorageFile])
    $bmpStream = Wait-Operation ($bmpFile.OpenAsync([Windows.Storage.FileAccessMode]::Read)) ([Windows.Storage.Streams.IRandomAccessStream])
    try {
      $decoder = Wait-Operation ([Windows.Graphics.Imaging.BitmapDecoder]::CreateAsync($bmpStream)) ([Windows.Graphics.Imaging.BitmapDecoder])
      $software = Wait-Operation ($decoder.GetSoftwareBitmapAsync()) ([Windows.Graphics.Imaging.SoftwareBitmap])
      $result = Wait-Operation ($engine.RecognizeAsync($software)) ([Windows.Media.Ocr.OcrResult])
      $width = [double]$software.PixelWidth
      $height = [double]$software.PixelHeight
      foreach ($line in $result.Lines) {
        $words = @($line.Words)
        if ($words.Count -lt 1) { continue }
        $left = [double]::MaxValue
        $top = [double]::MaxValue
        $right = 0.0
        $bottom = 0.0
        foreach ($word in $words) {
          $r = $word.BoundingRect
          $left = [Math]::Min($left, [double]$r.X)
          $top = [Math]::Min($top, [double]$r.Y)
          $right = [Math]::Max($right, [double]$r.X + [double]$r.Width)
          $bottom = [Math]::Max($bottom, [double]$r.Y + [double]$r.Height)
        }
        if ($width -gt 0 -and $height -gt 0) {
          [void]$blocks.Add([ordered]@{
              text = $line.Text
              x    = $left / $width
              y    = $top / $height
              w    = ($right - $left) / $width
              h    = ($bottom - $top) / $height
            })
        }
      }
    } finally {
      $bmpStream.Dispose()
    }
  } catch {
    # Best effort: the lines found so far are written.
  }

  $json = ConvertTo-Json -InputObject ([ordered]@{ blocks = $blocks.ToArray() }) -Compress -Depth 4
  [System.IO.File]::WriteAllText((Join-Path $OutDir 'ocr.json'), $json, (New-Object System.Text.UTF8Encoding($true)))
} finally {
  $page.Dispose()
}
