# Part of the editor's page scripts, after windows_runtime_part.ps1: the page picture they make.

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
