param(
  [string]$PdfPath,
  [string]$OutDir,
  [int]$MaxPages = 0
)
#include windows_runtime_part.ps1

New-Item -ItemType Directory -Force -Path $OutDir | Out-Null
$file = Wait-Operation ([Windows.Storage.StorageFile]::GetFileFromPathAsync($PdfPath)) ([Windows.Storage.StorageFile])
$doc = Wait-Operation ([Windows.Data.Pdf.PdfDocument]::LoadFromFileAsync($file)) ([Windows.Data.Pdf.PdfDocument])

$count = [int]$doc.PageCount
if ($MaxPages -gt 0 -and $count -gt $MaxPages) { $count = $MaxPages }

for ($i = 0; $i -lt $count; $i++) {
  $page = $doc.GetPage([uint32]$i)
  try {
    $stream = New-Object Windows.Storage.Streams.InMemoryRandomAccessStream
    $options = New-Object Windows.Data.Pdf.PdfPageRenderOptions
    $options.DestinationWidth = 340
    Wait-Action ($page.RenderToStreamAsync($stream, $options))

    $size = [uint32]$stream.Size
    $inputStream = $stream.GetInputStreamAt(0)
    $reader = New-Object Windows.Storage.Streams.DataReader($inputStream)
    Wait-Operation ($reader.LoadAsync($size)) ([uint32]) | Out-Null
    $bytes = New-Object byte[] $size
    $reader.ReadBytes($bytes)
    $reader.Dispose()
    $stream.Dispose()

    $memory = New-Object System.IO.MemoryStream(, $bytes)
    $image = [System.Drawing.Image]::FromStream($memory)
    try {
      $name = 'page_{0:D4}.bmp' -f ($i + 1)
      $image.Save((Join-Path $OutDir $name), [System.Drawing.Imaging.ImageFormat]::Bmp)
    } finally {
      $image.Dispose()
      $memory.Dispose()
    }
  } finally {
    if ($page -ne $null) { $page.Dispose() }
  }
}
