# The head of the editor's two page scripts (render_pdf_editor_bitmap.ps1 and
# render_pdf_editor_page.ps1), which the program writes before each of them: their parameters,
# the Windows Runtime types they load and the page renderer they share. A script so made stops
# at the first error: its message is the output and the exit code is not 0.
param(
  [Parameter(Mandatory = $true)][string]$PdfPath,
  [Parameter(Mandatory = $true)][string]$OutDir,
  [Parameter(Mandatory = $true)][int]$PageNo
)
$ErrorActionPreference = 'Stop'
Add-Type -AssemblyName System.Runtime.WindowsRuntime
Add-Type -AssemblyName System.Drawing

$null = [Windows.Storage.StorageFile, Windows.Storage, ContentType = WindowsRuntime]
$null = [Windows.Storage.Streams.InMemoryRandomAccessStream, Windows.Storage.Streams, ContentType = WindowsRuntime]
$null = [Windows.Storage.Streams.DataReader, Windows.Storage.Streams, ContentType = WindowsRuntime]
$null = [Windows.Data.Pdf.PdfDocument, Windows.Data.Pdf, ContentType = WindowsRuntime]
$null = [Windows.Data.Pdf.PdfPageRenderOptions, Windows.Data.Pdf, ContentType = WindowsRuntime]

$asTaskMethods = [System.WindowsRuntimeSystemExtensions].GetMethods() | Where-Object {
  $_.Name -eq 'AsTask' -and $_.GetParameters().Count -eq 1
}
$asTaskOperation = $asTaskMethods | Where-Object { $_.GetParameters()[0].ParameterType.Name -eq 'IAsyncOperation`1' } | Select-Object -First 1
$asTaskAction = $asTaskMethods | Where-Object { $_.GetParameters()[0].ParameterType.Name -eq 'IAsyncAction' } | Select-Object -First 1

function Wait-Operation($operation, [Type]$resultType) {
  $task = $asTaskOperation.MakeGenericMethod($resultType).Invoke($null, @($operation))
  $task.Wait() | Out-Null
  return $task.Result
}

function Wait-Action($action) {
  $task = $asTaskAction.Invoke($null, @($action))
  $task.Wait() | Out-Null
}

# The page as a 24-bit BMP file at path.
function Save-PageBitmap($page, [string]$path) {
  $stream = New-Object Windows.Storage.Streams.InMemoryRandomAccessStream
  try {
    $options = New-Object Windows.Data.Pdf.PdfPageRenderOptions
    $options.DestinationWidth = 1800
    Wait-Action ($page.RenderToStreamAsync($stream, $options))
    $size = [uint32]$stream.Size
    $inputStream = $stream.GetInputStreamAt(0)
    $reader = New-Object Windows.Storage.Streams.DataReader($inputStream)
    try {
      $null = Wait-Operation ($reader.LoadAsync($size)) ([uint32])
      $bytes = New-Object byte[] $size
      $reader.ReadBytes($bytes)
    } finally {
      $reader.Dispose()
      $inputStream.Dispose()
    }
  } finally {
    $stream.Dispose()
  }
  $memory = New-Object System.IO.MemoryStream(, $bytes)
  try {
    $image = [System.Drawing.Image]::FromStream($memory)
    try {
      # Three bytes a pixel: the page is opaque, and a quarter less memory in the editor's cache.
      $bitmap = New-Object System.Drawing.Bitmap($image.Width, $image.Height, [System.Drawing.Imaging.PixelFormat]::Format24bppRgb)
      try {
        $graphics = [System.Drawing.Graphics]::FromImage($bitmap)
        try {
          $graphics.Clear([System.Drawing.Color]::White)
          $graphics.DrawImage($image, 0, 0, $image.Width, $image.Height)
        } finally {
          $graphics.Dispose()
        }
        $bitmap.Save($path, [System.Drawing.Imaging.ImageFormat]::Bmp)
      } finally {
        $bitmap.Dispose()
      }
    } finally {
      $image.Dispose()
    }
  } finally {
    $memory.Dispose()
  }
}
