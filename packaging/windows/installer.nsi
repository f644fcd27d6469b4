; The Windows installer of the game: wendrel09.exe for everyone (Program Files) or for the player
; alone (their own programs folder), a Start-menu shortcut and an entry under Add/Remove
; Programs, all of which its uninstaller takes away again, and nothing else: it installs only
; into a folder of its own and removes only what it wrote.
; scripts/package defines VERSION (x.y.z), FILES (the folder holding wendrel09.exe and the text
; files), README (the installed copy's README.txt), ICON (the game's icon file), ASSETS (the
; folder of the welcome and finish pictures) and OUTFILE.
Unicode true
SetCompressor /SOLID lzma

!define PRODUCT "Wendrel.09"
!define PUBLISHER "The Wendrel.09 developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\wendrel09"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"
; Windows takes paths of up to 259 characters; the folder leaves room for a backslash and the
; longest name installed in it, THIRD-PARTY.txt, so that the shortcut and the uninstaller work.
!define LONGEST_FOLDER 243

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
!include "FileFunc.nsh"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
; The folder comes from the install's kind, an earlier install or /D=; InstallDir only gives the
; name that Browse... appends to the folder chosen, unless that folder ends with it already.
InstallDir "$PROGRAMFILES\${PRODUCT}"
; NSIS's own test takes a drive's root for a folder, so that the folder page can say why it is
; refused instead of greying Install out without a word.
AllowRootDirInstall true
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
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE LeaveFolderPage
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_PAGE_CUSTOMFUNCTION_PRE ShowSolvedPicture
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Start ${PRODUCT}"
!define MUI_FINISHPAGE_RUN_FUNCTION StartGameAsPlayer
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; The folder given with /D=, with \Wendrel.09 appended; empty without one.
Var CommandLineFolder
; Why the folder in $INSTDIR is refused, in a sentence for the player; empty when it is fine.
Var Refusal
; How many folders the install created, counting up from the game's own: the uninstaller takes
; away these, once empty, and no other. Kept in the uninstall entry.
Var CreatedFolders
; In the uninstaller: 1 when the uninstall entry (and so the shortcut) is this copy's own.
Var OwnEntry

Function .onInit
  Call ReadCommandLineFolder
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

; NSIS drops a /D= folder that fails its own test (a name Windows forbids, say) before .onInit
; runs, and cuts /D= out of $CMDLINE; the process's own command line still holds it, always last
; and unquoted. Like a folder chosen with Browse..., it gets \Wendrel.09 appended unless it ends
; so already; a drive's root or a folder of Windows is kept as given, to be refused with the rest.
Function ReadCommandLineFolder
  StrCpy $CommandLineFolder ""
  System::Call 'kernel32::GetCommandLineW() w .r0'
  StrLen $1 $0
  StrCpy $2 -1
  StrCpy $3 0
  ${DoWhile} $3 < $1
    StrCpy $4 $0 4 $3
    StrCmpS $4 " /D=" 0 +2
      StrCpy $2 $3
    IntOp $3 $3 + 1
  ${Loop}
  ${If} $2 >= 0
    IntOp $2 $2 + 4
    StrCpy $0 $0 "" $2
    Call FullPath
    StrCpy $CommandLineFolder $0
    Call IsRootOrWindows
    StrCpy $2 $0 "" -11
    ${If} $1 == 0
    ${AndIf} $2 != "\${PRODUCT}"
      StrCpy $CommandLineFolder "$0\${PRODUCT}"
    ${EndIf}
  ${EndIf}
FunctionEnd

; $0 made a full path, as Windows resolves it (".." and "/" included), without a backslash at
; the end but a drive's own.
Function FullPath
  System::Call 'kernel32::GetFullPathNameW(w r0, i ${NSIS_MAX_STRLEN}, w .r1, p 0) i .r2'
  ${If} $2 > 0
  ${AndIf} $2 < ${NSIS_MAX_STRLEN}
    StrCpy $0 $1
  ${EndIf}
  ${Do}
    StrCpy $1 $0 1 -1
    StrLen $2 $0
    ${If} $1 != "\"
    ${OrIf} $2 <= 3
      ${Break}
    ${EndIf}
    StrCpy $0 $0 -1
  ${Loop}
FunctionEnd

; $1 := 1 when the full path $0 is a drive's root, the Windows folder or inside it, else 0.
Function IsRootOrWindows
  StrLen $1 $0
  StrLen $2 "$WINDIR\"
  StrCpy $2 "$0\" $2
  ${If} $1 <= 3
  ${OrIf} $2 == "$WINDIR\"
    StrCpy $1 1
  ${Else}
    StrCpy $1 0
  ${EndIf}
FunctionEnd

; One of the folders that Windows, its programs and its users keep their own things in.
!macro REFUSE_SYSTEM_FOLDER FOLDER
  ${If} $Refusal == ""
  ${AndIf} $0 == "${FOLDER}"
    StrCpy $Refusal "$0 is one of Windows's own folders. Setup installs ${PRODUCT} only into a \
        folder of its own; choose one inside it, such as $0\${PRODUCT}."
  ${EndIf}
!macroend

; $R5 := the name of the first thing in the folder ${FOLDER}, or empty when it holds nothing.
!macro FIRST_IN_FOLDER FOLDER
  FindFirst $R6 $R5 "${FOLDER}\*.*"
  ${DoWhile} $R5 != ""
    ${If} $R5 != "."
    ${AndIf} $R5 != ".."
      ${Break}
    ${EndIf}
    FindNext $R6 $R5
  ${Loop}
  FindClose $R6
!macroend

; Sets $Refusal when the folder in $INSTDIR (made a full path first) is not one the game may be
; installed into: a drive's root, a folder of Windows or of its users, a path too long for the
; files, or a folder holding anything but the earlier copy that this install upgrades (the one
; its uninstall entry names; a per-user entry counts only for a per-user install, since the
; player can change it). Nothing of the player's is ever overwritten, and so never deleted.
Function CheckFolder
  StrCpy $0 $INSTDIR
  Call FullPath
  StrCpy $INSTDIR $0
  StrCpy $Refusal ""
  Call IsRootOrWindows
  StrCpy $2 $0 2 1
  StrLen $3 $0
  ${If} $2 != ":\"
    StrCpy $Refusal "$0 is not a folder on a drive. Choose one such as $PROGRAMFILES\${PRODUCT}."
  ${ElseIf} $3 <= 3
    StrCpy $Refusal "$0 is a whole drive. Setup installs ${PRODUCT} only into a folder of its own; \
        choose one such as $0${PRODUCT}."
  ${ElseIf} $1 == 1
    StrCpy $Refusal "$0 belongs to Windows. Choose a folder of ${PRODUCT}'s own, such as \
        $PROGRAMFILES\${PRODUCT}."
  ${ElseIf} $3 > ${LONGEST_FOLDER}
    StrCpy $Refusal "The folder's path is $3 characters long: with the game's files in it, that is \
        more than Windows takes. Choose one of at most ${LONGEST_FOLDER} characters."
  ${EndIf}
  SetShellVarContext current
  !insertmacro REFUSE_SYSTEM_FOLDER $PROFILE
  !insertmacro REFUSE_SYSTEM_FOLDER $DESKTOP
  !insertmacro REFUSE_SYSTEM_FOLDER $DOCUMENTS
  !insertmacro REFUSE_SYSTEM_FOLDER $APPDATA
  !insertmacro REFUSE_SYSTEM_FOLDER $LOCALAPPDATA
  !insertmacro REFUSE_SYSTEM_FOLDER "$LOCALAPPDATA\Programs"
  !insertmacro REFUSE_SYSTEM_FOLDER $SMPROGRAMS
  !insertmacro REFUSE_SYSTEM_FOLDER $STARTMENU
  !insertmacro REFUSE_SYSTEM_FOLDER $TEMP
  ${GetParent} $PROFILE $4
  !insertmacro REFUSE_SYSTEM_FOLDER $4
  SetShellVarContext all
  !insertmacro REFUSE_SYSTEM_FOLDER $DESKTOP
  !insertmacro REFUSE_SYSTEM_FOLDER $DOCUMENTS
  !insertmacro REFUSE_SYSTEM_FOLDER $APPDATA
  !insertmacro REFUSE_SYSTEM_FOLDER $SMPROGRAMS
  !insertmacro REFUSE_SYSTEM_FOLDER $PROGRAMFILES
  !insertmacro REFUSE_SYSTEM_FOLDER $PROGRAMFILES64
  !insertmacro REFUSE_SYSTEM_FOLDER $COMMONFILES
  !insertmacro REFUSE_SYSTEM_FOLDER $COMMONFILES64
  Call UseInstallModeContext
  ${If} $Refusal == ""
    ReadRegStr $4 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ReadRegStr $5 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ${If} ${FileExists} "$0\*.*"
      ${If} $0 == $4
        Return
      ${EndIf}
      ${If} $0 == $5
        ${If} $MultiUser.InstallMode == CurrentUser
          Return
        ${EndIf}
        StrCpy $Refusal "$0 holds the copy of ${PRODUCT} installed for you alone. Uninstall it \
            first (Settings, Apps), or install for everyone into another folder."
        Return
      ${EndIf}
      !insertmacro FIRST_IN_FOLDER $0
      ${If} $R5 != ""
        StrCpy $Refusal "$0 already holds files that are not ${PRODUCT}'s, such as $R5. Setup \
            installs only into a new or empty folder, so that nothing of yours is replaced; choose \
            another, such as $0\${PRODUCT}."
      ${EndIf}
    ${ElseIf} ${FileExists} $0
      StrCpy $Refusal "$0 is a file, not a folder. Choose a folder such as $0-${PRODUCT}."
    ${EndIf}
  ${EndIf}
FunctionEnd

; The shortcut and the entry belong to the install's kind: SHCTX is HKLM for everyone's install,
; HKCU for the player's own.
Function UseInstallModeContext
  ${If} $MultiUser.InstallMode == AllUsers
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
FunctionEnd

; The folder page lets the player on only with a folder the game may go into, saying why not.
Function LeaveFolderPage
  Call CheckFolder
  ${If} $Refusal != ""
    MessageBox MB_OK|MB_ICONSTOP $Refusal
    Abort
  ${EndIf}
FunctionEnd

; $CreatedFolders := how many of the folders from $INSTDIR upwards do not exist yet.
Function CountMissingFolders
  StrCpy $CreatedFolders 0
  StrCpy $0 $INSTDIR
  ${DoUntil} ${FileExists} "$0\*.*"
    IntOp $CreatedFolders $CreatedFolders + 1
    ${GetParent} $0 $0
    ${If} $0 == ""
      ${Break}
    ${EndIf}
  ${Loop}
FunctionEnd

; Started by Explorer, the signed-in player's own shell, the game runs with the player's rights,
; not with the installer's, which are an administrator's for an install for everyone.
Function StartGameAsPlayer
  Exec '"$WINDIR\explorer.exe" "$INSTDIR\wendrel09.exe"'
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
        /SD IDCANCEL IDRETRY +3
    SetErrorLevel 2
    Abort "${PRODUCT} is running from $R1; nothing was changed."
  ${Loop}
  Pop $0
FunctionEnd
!macroend
!insertmacro WAIT_FOR_GAME_CLOSED ""
!insertmacro WAIT_FOR_GAME_CLOSED "un."

; The files the installer writes into the game's folder, and no others.
!macro DELETE_GAME_FILES FOLDER
  Delete "${FOLDER}\wendrel09.exe"
  Delete "${FOLDER}\README.txt"
  Delete "${FOLDER}\LICENSE.txt"
  Delete "${FOLDER}\THIRD-PARTY.txt"
  Delete "${FOLDER}\uninstall.exe"
!macroend

; $R5 := the names of those files still in ${FOLDER}, uninstall.exe only when ${SELF} is 0 (it
; is not the program running), or empty.
!macro GAME_FILES_LEFT FOLDER SELF
  StrCpy $R5 ""
  ${If} ${FileExists} "${FOLDER}\wendrel09.exe"
    StrCpy $R5 "$R5 wendrel09.exe"
  ${EndIf}
  ${If} ${FileExists} "${FOLDER}\README.txt"
    StrCpy $R5 "$R5 README.txt"
  ${EndIf}
  ${If} ${FileExists} "${FOLDER}\LICENSE.txt"
    StrCpy $R5 "$R5 LICENSE.txt"
  ${EndIf}
  ${If} ${FileExists} "${FOLDER}\THIRD-PARTY.txt"
    StrCpy $R5 "$R5 THIRD-PARTY.txt"
  ${EndIf}
  ${If} ${FileExists} "${FOLDER}\uninstall.exe"
  ${AndIf} ${SELF} == 0
    StrCpy $R5 "$R5 uninstall.exe"
  ${EndIf}
!macroend

; Takes away the folder ${FOLDER} and as many of its parents as ${COUNT} says its install
; created, each only once empty, and tells the player about a folder kept with files in it
; (their own: the game's are gone by now); a folder that was there before the install stays.
!macro REMOVE_CREATED_FOLDERS FOLDER COUNT
  StrCpy $R6 "${FOLDER}"
  StrCpy $R7 "${COUNT}"
  ${DoWhile} $R7 > 0
    ClearErrors
    RMDir $R6
    ${If} ${Errors}
      ${Break}
    ${EndIf}
    ${GetParent} $R6 $R6
    IntOp $R7 $R7 - 1
  ${Loop}
  ${If} ${FileExists} "${FOLDER}\*.*"
    !insertmacro FIRST_IN_FOLDER "${FOLDER}"
    ${If} $R5 != ""
      MessageBox MB_OK|MB_ICONINFORMATION "${PRODUCT} was removed, but its folder was kept:$\r$\n\
          ${FOLDER}$\r$\n$\r$\nIt holds files that Setup did not put there, such as $R5." /SD IDOK
      DetailPrint "Kept ${FOLDER}: it holds files that Setup did not put there, such as $R5."
    ${Else}
      DetailPrint "Kept ${FOLDER}: it was there before ${PRODUCT} was installed."
    ${EndIf}
  ${EndIf}
!macroend

; Takes away the copy that the uninstall entry under root $R2 (HKLM or HKCU) names, in the
; folder $R1: the files this installer writes, the shortcut, the entry and the folders its
; install created. No program of that copy runs: its uninstaller may be missing, and one that
; a per-user entry names lies where the player could have put anything, which an install for
; everyone would run with an administrator's rights. For the same reason such a folder loses
; files only if it holds the game, and of the folders above it only those in the player's own
; local application data.
Function RemoveOldCopy
  Call WaitForGameClosed
  DetailPrint "Removing the copy in $R1"
  ${If} $R2 == HKLM
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
  ReadRegDWORD $R3 SHCTX "${UNINSTALL_KEY}" "CreatedFolders"
  ${If} $R3 == ""
    StrCpy $R3 0
  ${EndIf}
  StrCpy $R4 1
  ${If} $R2 == HKCU
  ${AndIf} $MultiUser.InstallMode == AllUsers
    ${IfNot} ${FileExists} "$R1\wendrel09.exe"
      StrCpy $R4 0
    ${EndIf}
    ; Above the game's own folder, only folders inside the player's local application data
    ; (their programs folder, which a per-user install makes) go.
    StrCpy $0 1
    StrCpy $1 $R1
    StrLen $2 "$LOCALAPPDATA\"
    ${DoWhile} $0 < $R3
      ${GetParent} $1 $1
      StrCpy $3 $1 $2
      ${If} $3 != "$LOCALAPPDATA\"
        ${Break}
      ${EndIf}
      IntOp $0 $0 + 1
    ${Loop}
    ${If} $R3 > $0
      StrCpy $R3 $0
    ${EndIf}
  ${EndIf}
  ${If} $R4 == 1
    !insertmacro DELETE_GAME_FILES $R1
    !insertmacro GAME_FILES_LEFT $R1 0
    ${If} $R5 != ""
      SetErrorLevel 2
      Abort "The copy of ${PRODUCT} in $R1 could not be removed:$R5 could not be deleted."
    ${EndIf}
    !insertmacro REMOVE_CREATED_FOLDERS $R1 $R3
  ${EndIf}
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  Delete "${SHORTCUT}"
  Call UseInstallModeContext
FunctionEnd

Section "Install"
  ; Nothing changes unless the folder is one the game may go into.
  Call CheckFolder
  ${If} $Refusal != ""
    MessageBox MB_OK|MB_ICONSTOP $Refusal /SD IDOK
    SetErrorLevel 2
    Abort $Refusal
  ${EndIf}
  ; Nor while the game runs from the folder it goes to.
  StrCpy $R1 $INSTDIR
  Call WaitForGameClosed
  ; One copy only: an install of the other kind, or in another folder, is removed first; one
  ; of the same kind in this folder is simply overwritten, and keeps its record of the folders
  ; its first install created.
  StrCpy $CreatedFolders ""
  ReadRegStr $R1 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $R1 != ""
    ${If} $MultiUser.InstallMode != AllUsers
    ${OrIf} $R1 != $INSTDIR
      StrCpy $R2 HKLM
      Call RemoveOldCopy
    ${Else}
      ReadRegDWORD $CreatedFolders HKLM "${UNINSTALL_KEY}" "CreatedFolders"
    ${EndIf}
  ${EndIf}
  ReadRegStr $R1 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $R1 != ""
    ${If} $MultiUser.InstallMode != CurrentUser
    ${OrIf} $R1 != $INSTDIR
      StrCpy $R2 HKCU
      Call RemoveOldCopy
    ${Else}
      ReadRegDWORD $CreatedFolders HKCU "${UNINSTALL_KEY}" "CreatedFolders"
    ${EndIf}
  ${EndIf}
  ${If} $CreatedFolders == ""
    Call CountMissingFolders
  ${EndIf}

  SetOutPath "$INSTDIR"
  File "${FILES}\wendrel09.exe"
  File "/oname=README.txt" "${README}"
  File "${FILES}\LICENSE.txt"
  File "${FILES}\THIRD-PARTY.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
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
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "CreatedFolders" $CreatedFolders
  SectionGetSize 0 $0
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; The uninstaller serves the entry that names its own folder, for everyone or for the player;
; a copy that no entry names (one left over from elsewhere) takes away its files alone, and
; leaves its folder, which no install of it created.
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
  StrCpy $CreatedFolders ""
  ${If} $OwnEntry == 1
    ReadRegDWORD $CreatedFolders SHCTX "${UNINSTALL_KEY}" "CreatedFolders"
  ${EndIf}
  ${If} $CreatedFolders == ""
    StrCpy $CreatedFolders 0
  ${EndIf}
FunctionEnd

; Started without _?=, an NSIS uninstaller hands over to a copy of itself in the temporary
; folder and ends; that copy, like any run from elsewhere, waits for the uninstall.exe in the
; game's folder to end first (a running program's file is kept from writing, as with the game),
; so that it deletes nothing while that file cannot go. Past 30 s it asks, as for the game.
Function un.WaitForUninstallerEnded
  Push $0
  Push $1
  StrCpy $1 0
  ${Do}
    ${IfNot} ${FileExists} "$INSTDIR\uninstall.exe"
      ${Break}
    ${EndIf}
    ClearErrors
    FileOpen $0 "$INSTDIR\uninstall.exe" a
    ${IfNot} ${Errors}
      FileClose $0
      ${Break}
    ${EndIf}
    ${If} $1 < 300
      Sleep 100
      IntOp $1 $1 + 1
    ${Else}
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
          "Another uninstaller of ${PRODUCT} is running from this folder:$\r$\n$INSTDIR$\r$\n$\r$\nClose it, then choose Retry." \
          /SD IDCANCEL IDRETRY +3
      SetErrorLevel 2
      Abort "Another uninstaller is running from $INSTDIR; nothing was changed."
    ${EndIf}
  ${Loop}
  Pop $1
  Pop $0
FunctionEnd

Section "Uninstall"
  StrCpy $R0 0
  ${If} $EXEDIR == $INSTDIR
    StrCpy $R0 1
  ${Else}
    Call un.WaitForUninstallerEnded
  ${EndIf}
  StrCpy $R1 $INSTDIR
  Call un.WaitForGameClosed
  !insertmacro DELETE_GAME_FILES $INSTDIR
  ; The entry and the shortcut stay while any of the files does, so the player can try again,
  ; and the exit status says so.
  !insertmacro GAME_FILES_LEFT $INSTDIR $R0
  ${If} $R5 != ""
    MessageBox MB_OK|MB_ICONSTOP "Some of ${PRODUCT}'s files in $INSTDIR could not be removed:$R5." \
        /SD IDOK
    SetErrorLevel 2
    Abort "Some of the files could not be removed:$R5."
  ${EndIf}
  ${If} $OwnEntry == 1
    Delete "${SHORTCUT}"
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  ${EndIf}
  ; Run in place with _?=, which is how a caller waits for it, the uninstaller cannot delete
  ; itself: as with any NSIS uninstaller, that caller deletes it and the folder afterwards.
  ${If} $R0 == 0
    !insertmacro REMOVE_CREATED_FOLDERS $INSTDIR $CreatedFolders
  ${EndIf}
SectionEnd
