; The Windows installer: the VST3 bundle into Common Files\VST3, where every
; VST3 host looks; the standalone application and the renderer, the README
; and the trademark notice into Program Files\Velmor Audio\Velmor-Rigmont;
; a Start-menu shortcut and an entry in "Apps & features" whose uninstaller
; removes what was installed and never the user's presets in %APPDATA%.
; Made by scripts/windows/installer.sh:
;   makensis -DVERSION=0.1.0 -DSTAGE=FOLDER -DICON=FILE.ico -DOUTFILE=SETUP.exe installer.nsi
; FOLDER holds Velmor-Rigmont.vst3, Velmor-Rigmont.exe, rigmont-render.exe,
; README.txt and TRADEMARKS.txt (scripts/windows/pack.sh stages them).

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "x64.nsh"

!define PRODUCT "Velmor-Rigmont"
!define PUBLISHER "Velmor Audio"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define VST3_BUNDLE "$COMMONFILES64\VST3\${PRODUCT}.vst3"
!define VST3_MODULE "${VST3_BUNDLE}\Contents\x86_64-win\${PRODUCT}.vst3"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PUBLISHER}\${PRODUCT}"
RequestExecutionLevel admin
ManifestDPIAware true
BrandingText "${PUBLISHER}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_WELCOME
!define MUI_DIRECTORYPAGE_TEXT_TOP "The VST3 plug-in goes into $COMMONFILES64\VST3, where audio hosts look for it. The standalone application and the renderer go into the folder below."
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; A host that has the plug-in loaded keeps its module open: Windows refuses
; to replace or delete it, so ask for the host to be closed before anything
; is touched (silently: give up, leaving everything as it was).
!macro RefuseWhileInUse
    ${Do}
        ClearErrors
        ${IfNot} ${FileExists} "${VST3_MODULE}"
            ${Break}
        ${EndIf}
        FileOpen $0 "${VST3_MODULE}" a
        ${IfNot} ${Errors}
            FileClose $0
            ${Break}
        ${EndIf}
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
            "The action can't be completed because the file is open in another program:$\r$\n$\r$\n${VST3_MODULE}$\r$\n$\r$\nClose the audio programs that use ${PRODUCT}, then click Retry." \
            /SD IDCANCEL IDRETRY +3
        SetErrorLevel 2
        Abort "${PRODUCT}'s VST3 plug-in is in use by another program."
    ${Loop}
!macroend

Function .onInit
    ${IfNot} ${RunningX64}
        MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} needs 64-bit Windows." /SD IDOK
        Abort
    ${EndIf}
    SetRegView 64
    SetShellVarContext all
    ; An earlier installation is updated where it is.
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
        StrCpy $INSTDIR $0
    ${EndIf}
FunctionEnd

Section "Install"
    SetRegView 64
    SetShellVarContext all
    !insertmacro RefuseWhileInUse

    ; Installing over an older version: its own uninstaller removes what that
    ; version installed (files this one may no longer have), in place.
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
    ${AndIf} ${FileExists} "$0\Uninstall.exe"
        ExecWait '"$0\Uninstall.exe" /S _?=$0' $1
        ${If} $1 != 0
            SetErrorLevel 2
            Abort "The installed ${PRODUCT} could not be removed (its uninstaller returned $1)."
        ${EndIf}
        Delete "$0\Uninstall.exe"
    ${EndIf}

    SetOutPath "$COMMONFILES64\VST3"
    File /r "${STAGE}/${PRODUCT}.vst3"
    SetOutPath "$INSTDIR"
    File "${STAGE}/${PRODUCT}.exe" "${STAGE}/rigmont-render.exe" "${STAGE}/README.txt" "${STAGE}/TRADEMARKS.txt"
    WriteUninstaller "$INSTDIR\Uninstall.exe"
    CreateShortcut "${SHORTCUT}" "$INSTDIR\${PRODUCT}.exe" "" "$INSTDIR\${PRODUCT}.exe" 0 SW_SHOWNORMAL "" \
        "Guitar and bass amplifier simulator"

    ; The entry in "Apps & features".
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    ${GetSize} "${VST3_BUNDLE}" "/S=0K" $1 $2 $3
    IntOp $0 $0 + $1
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PRODUCT}.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "https://velmor-audio.example"
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

; Removes exactly what the installer put down. The presets in %APPDATA% are
; the user's and stay; folders go only when nothing else is left in them.
Section "Uninstall"
    !insertmacro RefuseWhileInUse
    RMDir /r "${VST3_BUNDLE}"
    RMDir "$COMMONFILES64\VST3"
    Delete "${SHORTCUT}"
    Delete "$INSTDIR\${PRODUCT}.exe"
    Delete "$INSTDIR\rigmont-render.exe"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\TRADEMARKS.txt"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    ${GetParent} "$INSTDIR" $0
    ${GetFileName} "$0" $1
    ${If} $1 == "${PUBLISHER}"
        RMDir "$0"
    ${EndIf}
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
