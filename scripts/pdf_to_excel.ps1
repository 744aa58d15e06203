# PDF to Excel: Word opens the PDF; its paragraphs go into column A of the sheet "Matn", each
# table into a sheet "Jadval n" cell by cell; everything in Times New Roman 14, saved as XLSX.
param(
  [Parameter(Mandatory = $true)][string]$PdfPath,
  [Parameter(Mandatory = $true)][string]$OutPath
)
#include office_part.ps1
Assert-OfficeApp 'Word.Application'
Assert-OfficeApp 'Excel.Application'

# Cells are written as text: a piece of the PDF that begins with "=" or looks like a number
# stays exactly what the PDF says instead of becoming a formula or a value.
function Set-TextCell($sheet, [int]$row, [int]$column, [string]$text) {
  $cell = $sheet.Cells.Item($row, $column)
  $cell.NumberFormat = '@'
  $cell.Value2 = $text
}

$word = $null
$doc = $null
$excel = $null
$book = $null
try {
  $word = New-Object -ComObject Word.Application
  $word.Visible = $false
  $word.DisplayAlerts = 0
  $word.AutomationSecurity = $msoAutomationSecurityForceDisable
  $doc = $word.Documents.Open($PdfPath, $false, $true, $false)

  $excel = New-Object -ComObject Excel.Application
  $excel.Visible = $false
  $excel.DisplayAlerts = $false
  $excel.AutomationSecurity = $msoAutomationSecurityForceDisable
  $book = $excel.Workbooks.Add()
  $main = $book.Worksheets.Item(1)
  $main.Name = 'Matn'

  $trim = [char[]]@([char]7, [char]13, [char]10, [char]32)
  $row = 1
  foreach ($piece in $doc.Content.Text.Split([char]13)) {
    $text = $piece.Trim($trim)
    if ($text.Length -gt 0) {
      Set-TextCell $main $row 1 $text
      $row++
    }
  }
  $main.Columns.Item(1).ColumnWidth = 100
  try { $main.Cells.WrapText = $true } catch {}

  # Worksheets.Add puts each new sheet ahead of the active one, which it then becomes.
  $n = 1
  foreach ($table in @($doc.Tables)) {
    $sheet = $book.Worksheets.Add()
    $sheet.Name = 'Jadval ' + $n
    $rows = $table.Rows.Count
    $columns = $table.Columns.Count
    for ($r = 1; $r -le $rows; $r++) {
      for ($c = 1; $c -le $columns; $c++) {
        try {
          $text = $table.Cell($r, $c).Range.Text.Replace([string][char]13, '').Replace([string][char]7, '').Trim()
          Set-TextCell $sheet $r $c $text
        } catch {}
      }
    }
    try {
      $null = $sheet.UsedRange.Columns.AutoFit()
      $sheet.Cells.WrapText = $true
    } catch {}
    $n++
  }

  try {
    $style = $book.Styles.Item('Normal')
    $style.Font.Name = 'Times New Roman'
    $style.Font.Size = 14
  } catch {}
  foreach ($ws in @($book.Worksheets)) {
    try {
      $used = $ws.UsedRange
      $used.Font.Name = 'Times New Roman'
      $used.Font.Size = 14
      $used.WrapText = $true
    } catch {}
  }

  $book.SaveAs($OutPath, 51)
} finally {
  # On every way out, also an error or a stopped pipeline: close both files without saving and
  # quit Excel and Word, each ignoring its own failure, so that no hidden Office stays behind.
  if ($null -ne $book) { try { $book.Close($false) } catch {} }
  if ($null -ne $excel) { try { $excel.Quit() } catch {} }
  if ($null -ne $doc) { try { $doc.Close(0) } catch {} }
  if ($null -ne $word) { try { $word.Quit() } catch {} }
  foreach ($o in @($book, $excel, $doc, $word)) {
    if ($null -ne $o) { try { [void][System.Runtime.InteropServices.Marshal]::ReleaseComObject($o) } catch {} }
  }
  [GC]::Collect()
  [GC]::WaitForPendingFinalizers()
}

if (-not (Test-Path -LiteralPath $OutPath)) { throw 'XLSX natija yaratilmadi.' }
