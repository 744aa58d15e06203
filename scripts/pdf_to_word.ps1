# PDF to Word: Word opens the PDF (its own reflow), text boxes are folded into the text flow,
# every story gets Times New Roman 14, and the document is saved as DOCX.
param(
  [Parameter(Mandatory = $true)][string]$PdfPath,
  [Parameter(Mandatory = $true)][string]$OutPath
)
#include office_part.ps1
Assert-OfficeApp 'Word.Application'

function Set-DokvelaFont($range) {
  try { $range.Font.Name = 'Times New Roman' } catch {}
  try { $range.Font.NameAscii = 'Times New Roman' } catch {}
  try { $range.Font.NameFarEast = 'Times New Roman' } catch {}
  try { $range.Font.NameBi = 'Times New Roman' } catch {}
  try { $range.Font.Size = 14 } catch {}
  try { $range.Font.SizeBi = 14 } catch {}
}

function Test-Upright($shape) {
  $r = [math]::Abs([double]$shape.Rotation) % 360
  return ([math]::Min($r, 360 - $r) -lt 1)
}

$word = $null
$doc = $null
try {
  $word = New-Object -ComObject Word.Application
  $word.Visible = $false
  $word.DisplayAlerts = 0
  $word.AutomationSecurity = $msoAutomationSecurityForceDisable
  # Open(FileName, ConfirmConversions, ReadOnly, AddToRecentFiles)
  $doc = $word.Documents.Open($PdfPath, $false, $true, $false)

  # Text boxes anchored in the main text become paragraphs at their anchors; the last anchor
  # goes first, so that an insertion never moves a position still to come.
  $boxes = @()
  foreach ($shape in @($doc.Shapes)) {
    try {
      if (-not $shape.TextFrame.HasText) { continue }
      if ([string]::IsNullOrWhiteSpace($shape.TextFrame.TextRange.Text)) { continue }
      $anchor = $shape.Anchor
      if ($anchor.StoryType -ne 1) { continue }
      if (-not (Test-Upright $shape)) { continue }
      $boxes += [pscustomobject]@{ Shape = $shape; Position = [int]$anchor.Start }
    } catch {}
  }
  foreach ($box in @($boxes | Sort-Object -Property Position -Descending)) {
    try {
      $source = $box.Shape.TextFrame.TextRange
      $target = $doc.Range($box.Position, $box.Position)
      $target.FormattedText = $source.FormattedText
      $target.InsertParagraphAfter()
      $target.ParagraphFormat.Alignment = $source.ParagraphFormat.Alignment
      $box.Shape.Delete()
    } catch {}
  }

  $normal = $doc.Styles.Item(-1)
  $normal.Font.Name = 'Times New Roman'
  $normal.Font.Size = 14
  Set-DokvelaFont $doc.Content

  # Main text, footnotes, endnotes, comments, headers and footers, with their continuations.
  foreach ($type in @(1, 2, 3, 4, 6, 7, 8, 9, 10, 11)) {
    try {
      $story = $doc.StoryRanges.Item($type)
      while ($null -ne $story) {
        Set-DokvelaFont $story
        $story = $story.NextStoryRange
      }
    } catch {}
  }

  # Boxes that stay where they are.
  foreach ($shape in @($doc.Shapes)) {
    try {
      if ((Test-Upright $shape) -and $shape.TextFrame.HasText) { Set-DokvelaFont $shape.TextFrame.TextRange }
    } catch {}
  }

  $doc.SaveAs2($OutPath, 16)
} finally {
  # On every way out, also an error or a stopped pipeline: close without saving and quit Word,
  # each ignoring its own failure, so that no hidden Word stays behind.
  if ($null -ne $doc) { try { $doc.Close(0) } catch {} }
  if ($null -ne $word) { try { $word.Quit() } catch {} }
  foreach ($o in @($doc, $word)) {
    if ($null -ne $o) { try { [void][System.Runtime.InteropServices.Marshal]::ReleaseComObject($o) } catch {} }
  }
  [GC]::Collect()
  [GC]::WaitForPendingFinalizers()
}

if (-not (Test-Path -LiteralPath $OutPath)) { throw 'DOCX natija yaratilmadi.' }
