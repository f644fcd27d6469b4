; The Windows installer of the game: wendrel09.exe for everyone (Program Files) or for the player
; alone (their own programs folder), a Start-menu shortcut and an entry under Add/Remove
; Programs, all of which its uninstaller takes away again.
; scripts/package defines VERSION (x.y.z), FILES (the folder holding wendrel09.exe and the text
; files), README (the installed copy's README.txt), ICON (the game's icon file), ASSETS (the
; folder of the welcome and finish pictures) and OUTFILE.
Unicode true
SetCompressor /SOLID lzma

!define PRODUCT "Wendrel.09"
!define PUBLISHER "The Wendrel.09 developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\wendrel09"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"

; For everyone or for the player alone, as NSIS's MultiUser convention has it: an administrator
; is asked (and /S installs for everyone), anyone else installs for themselves with no prompt
; for elevation; /AllUsers and /CurrentUser choose on the command line. An earlier install's
; kind and folder, read back from its uninstall entry, are the defaults, so an upgrade lands on
; the copy it replaces. The uninstaller does not guess: it serves the entry naming its folder.
!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_INSTDIR "${PRODUCT}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_FUNCTION KeepCommandLineFolder
!define MULTIUSER_NOUNINSTALL
!define MULTIUSER_INIT_FUNCTIONQUIT RefuseToStart
!include "MultiUser.nsh"
!include "MUI2.nsh"
!include "LogicLib.nsh"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
; No InstallDir: the folder comes from the install's kind, an earlier install or /D=.
ShowInstDetails nevershow
BrandingText "${PRODUCT} ${VERSION}"
ShowUninstDetails nevershow

; What Explorer shows under the installer's own Properties.
VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "Copyright (c) 2026 ${PUBLISHER}. MIT licence."

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
; The welcome page shows a scrambled piece of the first puzzle; the finish page, the same solved.
; The pictures only pass through the installer's temporary folder, so their files' times are
; not kept: the installer's bytes do not depend on when the sources were checked out.
SetDateSave off
!define MUI_WELCOMEFINISHPAGE_BITMAP "${ASSETS}\installer-welcome.bmp"
!define MUI_WELCOMEPAGE_TEXT "Setup will guide you through the installation of ${PRODUCT} \
    ${VERSION}, the pipe-turning puzzle.$\r$\n$\r$\nA copy of ${PRODUCT} already on this computer \
    is upgraded where it is. If the game is running, close it first.$\r$\n$\r$\n$_CLICK"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${FILES}\LICENSE.txt"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_PAGE_CUSTOMFUNCTION_PRE ShowSolvedPicture
!define MUI_FINISHPAGE_RUN "$INSTDIR\wendrel09.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start ${PRODUCT}"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; The folder given with /D=, which NSIS has put in $INSTDIR before .onInit; empty without one.
Var CommandLineFolder
; In the uninstaller: 1 when the uninstall entry (and so the shortcut) is this copy's own.
Var OwnEntry

Function .onInit
  StrCpy $CommandLineFolder $INSTDIR
  !insertmacro MULTIUSER_INIT
FunctionEnd

; /AllUsers without the rights for it: MultiUser has said so; the exit status says it too.
Function RefuseToStart
  SetErrorLevel 2
  Quit
FunctionEnd

; MultiUser sets the folder for each kind of install; a folder the player named wins.
Function KeepCommandLineFolder
  ${If} $CommandLineFolder != ""
    StrCpy $INSTDIR $CommandLineFolder
  ${EndIf}
FunctionEnd

Function ShowSolvedPicture
  File "/oname=$PLUGINSDIR\modern-wizard.bmp" "${ASSETS}\installer-finish.bmp"
FunctionEnd
; The game's own files keep the release date that scripts/package gives them.
SetDateSave on

; Waits until the wendrel09.exe in the folder $R1 is not running, asking the player to close
; it (Retry) or to give up (Cancel, and always with /S), which aborts with nothing changed.
; Windows keeps a running program's file from being opened for writing, as Wine does, so the
; test is exactly "this copy runs", whatever other copies of the game do.
!macro WAIT_FOR_GAME_CLOSED UN
Function ${UN}WaitForGameClosed
  Push $0
  ${Do}
    ${IfNot} ${FileExists} "$R1\wendrel09.exe"
      ${Break}
    ${EndIf}
    ClearErrors
    FileOpen $0 "$R1\wendrel09.exe" a
    ${IfNot} ${Errors}
      FileClose $0
      ${Break}
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
        "${PRODUCT} is running from this folder:$\r$\n$R1$\r$\n$\r$\nClose the game, then choose Retry." \
        /SD IDCANCEL IDRETRY +2
    Abort "${PRODUCT} is running from $R1; nothing was changed."
  ${Loop}
  Pop $0
FunctionEnd
!macroend
!insertmacro WAIT_FOR_GAME_CLOSED ""
!insertmacro WAIT_FOR_GAME_CLOSED "un."

; Takes away the copy that the uninstall entry under root $R2 (HKLM or HKCU) names, in the
; folder $R1, with that copy's own uninstaller run silently from a temporary copy of itself.
Function RemoveOldCopy
  Call WaitForGameClosed
  DetailPrint "Removing the copy in $R1"
  ${If} ${FileExists} "$R1\uninstall.exe"
    InitPluginsDir
    CopyFiles /SILENT "$R1\uninstall.exe" "$PLUGINSDIR\old-uninstall.exe"
    ClearErrors
    ExecWait '"$PLUGINSDIR\old-uninstall.exe" /S _?=$R1' $0
    Delete "$PLUGINSDIR\old-uninstall.exe"
    ${If} ${Errors}
    ${OrIf} $0 != 0
    ${OrIf} ${FileExists} "$R1\wendrel09.exe"
      Abort "The copy of ${PRODUCT} in $R1 could not be removed."
    ${EndIf}
  ${EndIf}
  ; Without its uninstaller the copy is gone already; its entry and shortcut go with it.
  ${If} $R2 == HKLM
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    SetShellVarContext all
  ${Else}
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    SetShellVarContext current
  ${EndIf}
  Delete "${SHORTCUT}"
  ${If} $MultiUser.InstallMode == AllUsers
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
FunctionEnd

Section "Install"
  ; Nothing changes while the game runs from the folder it goes to.
  StrCpy $R1 $INSTDIR
  Call WaitForGameClosed
  ; One copy only: an install of the other kind, or in another folder, is removed first; one
  ; of the same kind in this folder is simply overwritten.
  ReadRegStr $R1 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $R1 != ""
    ${If} $MultiUser.InstallMode != AllUsers
    ${OrIf} $R1 != $INSTDIR
      StrCpy $R2 HKLM
      Call RemoveOldCopy
    ${EndIf}
  ${EndIf}
  ReadRegStr $R1 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $R1 != ""
    ${If} $MultiUser.InstallMode != CurrentUser
    ${OrIf} $R1 != $INSTDIR
      StrCpy $R2 HKCU
      Call RemoveOldCopy
    ${EndIf}
  ${EndIf}

  SetOutPath "$INSTDIR"
  File "${FILES}\wendrel09.exe"
  File "/oname=README.txt" "${README}"
  File "${FILES}\LICENSE.txt"
  File "${FILES}\THIRD-PARTY.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; The shortcut and the entry belong to the install's kind: SHCTX is HKLM for everyone's
  ; install, HKCU for the player's own.
  CreateShortCut "${SHORTCUT}" "$INSTDIR\wendrel09.exe"

  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\wendrel09.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  SectionGetSize 0 $0
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; The uninstaller serves the entry that names its own folder, for everyone or for the player;
; a copy that no entry names (one left over from elsewhere) takes away its files alone.
Function un.onInit
  StrCpy $OwnEntry 1
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    SetShellVarContext all
  ${ElseIf} $1 == $INSTDIR
    SetShellVarContext current
  ${Else}
    StrCpy $OwnEntry 0
  ${EndIf}
FunctionEnd

Section "Uninstall"
  StrCpy $R1 $INSTDIR
  Call un.WaitForGameClosed
  Delete "$INSTDIR\wendrel09.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\THIRD-PARTY.txt"
  Delete "$INSTDIR\uninstall.exe"
  ; The entry and the shortcut stay while any of the files does, so the player can try again.
  ${If} ${FileExists} "$INSTDIR\wendrel09.exe"
  ${OrIf} ${FileExists} "$INSTDIR\README.txt"
  ${OrIf} ${FileExists} "$INSTDIR\LICENSE.txt"
  ${OrIf} ${FileExists} "$INSTDIR\THIRD-PARTY.txt"
    StrCpy $0 1
  ${ElseIf} ${FileExists} "$INSTDIR\uninstall.exe"
  ${AndIf} $EXEDIR != $INSTDIR
    StrCpy $0 1
  ${Else}
    StrCpy $0 0
  ${EndIf}
  ; Run in place with _?=, which is how a caller waits for it, the uninstaller cannot delete
  ; itself: as with any NSIS uninstaller, that caller deletes it and the folder afterwards.
  ${If} $0 == 1
    MessageBox MB_OK|MB_ICONSTOP "Some of ${PRODUCT}'s files in $INSTDIR could not be removed." \
        /SD IDOK
    Abort "Some of the files could not be removed."
  ${EndIf}
  ; Only an empty folder goes: whatever the player put there stays.
  RMDir "$INSTDIR"
  ${If} $OwnEntry == 1
    Delete "${SHORTCUT}"
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  ${EndIf}
SectionEnd
