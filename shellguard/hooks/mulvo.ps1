# Mulvo: keeps commands that hold a secret out of the PowerShell history file.
if (-not (Get-Command Set-PSReadLineOption -ErrorAction SilentlyContinue)) { return }
if ($global:__MulvoHooked) { return }
$global:__MulvoHooked = $true
$global:__MulvoCheck = @MULVO_CHECK@
$global:__MulvoPrevious = (Get-PSReadLineOption).AddToHistoryHandler
Set-PSReadLineOption -AddToHistoryHandler {
    param([string]$line)
    $answer = [Microsoft.PowerShell.AddToHistoryOption]::MemoryAndFile
    if ($global:__MulvoPrevious) {
        $prev = $global:__MulvoPrevious.Invoke($line)
        if ($prev -is [bool]) {
            if (-not $prev) { return [Microsoft.PowerShell.AddToHistoryOption]::SkipAdding }
        } elseif ($null -ne $prev) {
            $answer = [Microsoft.PowerShell.AddToHistoryOption]"$prev"
            if ($answer -ne [Microsoft.PowerShell.AddToHistoryOption]::MemoryAndFile) { return $answer }
        }
    }
    if ($line.Length -ge @MULVO_MIN_LENGTH@ -and (Test-Path -LiteralPath $global:__MulvoCheck)) {
        $saved = $global:LASTEXITCODE
        # A checker that doesn't answer within 3 s is stopped and the line kept.
        # The line is on the pipe, and the checker is told so: a MULVO_LINE this
        # session exports must never answer for it.
        $savedInput = $env:MULVO_INPUT
        $env:MULVO_INPUT = 'stdin'
        try {
            $line | & timeout -k 1 3 $global:__MulvoCheck *> $null
            $found = ($LASTEXITCODE -eq 0)
        } finally {
            $env:MULVO_INPUT = $savedInput
        }
        $global:LASTEXITCODE = $saved
        if ($found) { return [Microsoft.PowerShell.AddToHistoryOption]::MemoryOnly }
    }
    return $answer
}
