# Part of the scripts that drive Microsoft Office, put in right after their param block: a script
# so made stops at the first error (its message is the output and the exit code is not 0), ends
# with the exit code of Assert-OfficeApp when an application is not installed (the program words
# that itself), and opens the user's file with its macros off.
$ErrorActionPreference = 'Stop'

# The exit codes of a missing application; the program reads them.
$officeMissing = @{ 'Word.Application' = 3; 'Excel.Application' = 4; 'PowerPoint.Application' = 5 }

function Assert-OfficeApp([string]$progId) {
  if ($null -eq [Type]::GetTypeFromProgID($progId)) {
    [Console]::Error.WriteLine("$progId topilmadi")
    exit $officeMissing[$progId]
  }
}

# msoAutomationSecurityForceDisable: a file opened through automation runs none of its macros
# (by default automation runs them all).
$msoAutomationSecurityForceDisable = 3
