# PDF to PowerPoint: the Windows PDF renderer draws every page 1600 pixels wide into ImgDir,
# and PowerPoint puts each picture, fitted and centred, on a blank slide of a new PPTX.
param(
  [Parameter(Mandatory = $true)][string]$PdfPath,
  [Parameter(Mandatory = $true)][string]$OutPath,
  [Parameter(Mandatory = $true)][string]$ImgDir
)
#include windows_runtime_part.ps1
#include office_part.ps1
Assert-OfficeApp 'PowerPoint.Application'

$ppt = $null
$pres = $null
try {
  New-Item -ItemType Directory -Force -Path $ImgDir | Out-Null

  $file = Wait-Operation ([Windows.Storage.StorageFile]::GetFileFromPathAsync($PdfPath)) ([Windows.Storage.StorageFile])
  $pdf = Wait-Operation ([Windows.Data.Pdf.PdfDocument]::LoadFromFileAsync($file)) ([Windows.Data.Pdf.PdfDocument])
  for ($i = 0; $i -lt $pdf.PageCount; $i++) {
    $page = $pdf.GetPage([uint32]$i)
    try {
      $stream = New-Object Windows.Storage.Streams.InMemoryRandomAccessStream
      $options = New-Object Windows.Data.Pdf.PdfPageRenderOptions
      $options.DestinationWidth = 1600
      Wait-Action ($page.RenderToStreamAsync($stream, $options))
      $pngStream = [System.IO.WindowsRuntimeStreamExtensions]::AsStreamForRead($stream.GetInputStreamAt(0))
      $image = [System.Drawing.Image]::FromStream($pngStream)
      try {
        $name = 'page_{0:D4}.png' -f ($i + 1)
        $image.Save((Join-Path $ImgDir $name), [System.Drawing.Imaging.ImageFormat]::Png)
      } finally {
        $image.Dispose()
        $pngStream.Dispose()
        $stream.Dispose()
      }
    } finally {
      $page.Dispose()
    }
  }

  $ppt = New-Object -ComObject PowerPoint.Application
  $pres = $ppt.Presentations.Add(0)
  $slideWidth = [double]$pres.PageSetup.SlideWidth
  $slideHeight = [double]$pres.PageSetup.SlideHeight

  $index = 1
  foreach ($picture in @(Get-ChildItem -LiteralPath $ImgDir -Filter 'page_*.png' | Sort-Object -Property Name)) {
    $slide = $pres.Slides.Add($index, 12)
    $image = [System.Drawing.Image]::FromFile($picture.FullName)
    $w = [double]$image.Width
    $h = [double]$image.Height
    $image.Dispose()
    if (($w / $h) -gt ($slideWidth / $slideHeight)) {
      $width = $slideWidth
      $height = $slideWidth * $h / $w
      $left = 0
      $top = ($slideHeight - $height) / 2
    } else {
      $height = $slideHeight
      $width = $slideHeight * $w / $h
      $top = 0
      $left = ($slideWidth - $width) / 2
    }
    # AddPicture(FileName, LinkToFile = false, SaveWithDocument = true, Left, Top, Width, Height)
    $null = $slide.Shapes.AddPicture($picture.FullName, 0, -1, $left, $top, $width, $height)
    $index++
  }

  $pres.SaveAs($OutPath, 24)
} finally {
  # On every way out, also an error or a stopped pipeline: close and quit PowerPoint, each
  # ignoring its own failure, so that no hidden PowerPoint stays behind.
  if ($null -ne $pres) { try { $pres.Close() } catch {} }
  if ($null -ne $ppt) { try { $ppt.Quit() } catch {} }
  foreach ($o in @($pres, $ppt)) {
    if ($null -ne $o) { try { [void][System.Runtime.InteropServices.Marshal]::ReleaseComObject($o) } catch {} }
  }
  [GC]::Collect()
  [GC]::WaitForPendingFinalizers()
}

if (-not (Test-Path -LiteralPath $OutPath)) { throw 'PPTX natija yaratilmadi.' }
