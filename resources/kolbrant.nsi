; Kolbrant's setup for Windows: a 64-bit Unicode NSIS installer that installs
; for the current user alone, needs no administrator, and speaks Czech or
; English as the system does. Built by scripts/package-windows.sh, which
; defines VERSION, STAGE (the folder of the files to install), ICON, OUTFILE,
; HOMEPAGE and, to sign, SIGN (a command that signs the file it is given).

Unicode true
Target amd64-unicode
RequestExecutionLevel user
ManifestDPIAware true
SetCompressor /SOLID lzma

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include WinMessages.nsh
!include WordFunc.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kolbrant"
; The reports and conf.ini land in the shortcut's "Start in" folder.
!define WORK_FOLDER "$DOCUMENTS\Kolbrant"

!ifdef SIGN
!finalize '${SIGN} "%1"'
!uninstfinalize '${SIGN} "%1"'
!endif

Name "Kolbrant ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Kolbrant"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Kolbrant ${VERSION}"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=0 "ProductName" "Kolbrant"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "Kolbrant ${VERSION} Setup"
VIAddVersionKey /LANG=0 "CompanyName" "Kolbrant contributors"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (c) Kolbrant contributors, MIT License"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION StartKolbrant

!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The first language is the one for a system that speaks neither.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Czech"

LangString StillRunning ${LANG_ENGLISH} "Kolbrant is running. Close it (and kolbrant-scan), then press Retry."
LangString StillRunning ${LANG_CZECH} "Kolbrant je spuštěný. Zavřete ho (i kolbrant-scan) a stiskněte Opakovat."

; Kolbrant and kolbrant-scan hold this mutex while they run: their files are
; in use then, and cannot be replaced or removed. Interactive, the user is
; asked to close them; silent, the setup or the uninstaller fails with exit
; code 3, having changed nothing.
!macro WAIT_UNTIL_CLOSED
    still_running:
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "Local\Kolbrant.Running") p .r0'
    ${If} $0 P<> 0
        System::Call 'kernel32::CloseHandle(p r0)'
        ${If} ${Silent}
            SetErrorLevel 3
            Quit
        ${EndIf}
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(StillRunning)" IDRETRY still_running
        SetErrorLevel 3
        Quit
    ${EndIf}
!macroend

Function .onInit
    !insertmacro WAIT_UNTIL_CLOSED
FunctionEnd

Function un.onInit
    !insertmacro WAIT_UNTIL_CLOSED
FunctionEnd

LangString PathTooLong ${LANG_ENGLISH} "PATH is too long to be changed here; kolbrant-scan was not added to it."
LangString PathTooLong ${LANG_CZECH} "PATH je příliš dlouhá, než aby ji šlo změnit; kolbrant-scan do ní přidán nebyl."

; NSIS strings hold NSIS_MAX_STRLEN characters: a longer PATH would be read
; cut short and written back so, and is left as it is.
!define /math PATH_ROOM ${NSIS_MAX_STRLEN} - 2
!macro EDIT_PATH UN OPERATION
    ReadRegStr $0 HKCU "Environment" "Path"
    StrLen $1 "$0$INSTDIR"
    ${If} $1 >= ${PATH_ROOM}
        DetailPrint "$(PathTooLong)"
    ${Else}
        ${If} $0 == ""
            StrCpy $1 "$INSTDIR"
        ${Else}
            ${${UN}WordAdd} "$0" ";" "${OPERATION}$INSTDIR" $1
        ${EndIf}
        ${If} "${OPERATION}" == "-"
        ${AndIf} $0 == "$INSTDIR"
            StrCpy $1 ""
        ${EndIf}
        ${If} $1 == ""
            DeleteRegValue HKCU "Environment" "Path"
        ${Else}
            WriteRegExpandStr HKCU "Environment" "Path" "$1"
        ${EndIf}
        ; New consoles (through Explorer) take the changed PATH.
        SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
    ${EndIf}
!macroend

Section
    SetShellVarContext current

    ; An earlier install in another folder goes first, so that one remains.
    ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
    ${AndIf} $0 != $INSTDIR
    ${AndIf} ${FileExists} "$0\Uninstall.exe"
        ExecWait '"$0\Uninstall.exe" /S _?=$0'
        Delete "$0\Uninstall.exe"
        RMDir "$0"
    ${EndIf}

    SetOutPath "$INSTDIR"
    File "${STAGE}/kolbrant.exe"
    File "${STAGE}/kolbrant-scan.exe"
    File "${STAGE}/LICENSE.txt"
    File "${STAGE}/README.txt"
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    CreateDirectory "${WORK_FOLDER}"
    ; CreateShortcut takes the output folder as the "Start in" folder.
    SetOutPath "${WORK_FOLDER}"
    CreateShortcut "$SMPROGRAMS\Kolbrant.lnk" "$INSTDIR\kolbrant.exe" "" "$INSTDIR\kolbrant.exe" 0
    SetOutPath "$INSTDIR"

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Kolbrant"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Kolbrant contributors"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "${HOMEPAGE}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kolbrant.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1

    !insertmacro EDIT_PATH "" "+"
SectionEnd

; The finish page starts Kolbrant as its shortcut does.
Function StartKolbrant
    SetOutPath "${WORK_FOLDER}"
    Exec '"$INSTDIR\kolbrant.exe"'
FunctionEnd

; Documents\Kolbrant stays: it holds the user's reports and conf.ini.
Section Uninstall
    SetShellVarContext current
    Delete "$INSTDIR\kolbrant.exe"
    Delete "$INSTDIR\kolbrant-scan.exe"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\Kolbrant.lnk"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    !insertmacro EDIT_PATH "un." "-"
SectionEnd
