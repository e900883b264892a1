; The Windows setup program: the VST3 bundle into the VST3 folder of each architecture
; (Common Files), the VST2 libraries into folders the user chooses, and an uninstaller
; listed in Add/Remove Programs. Built by Packages.cmake, which defines PRODUCT,
; VERSION, PUBLISHER, STAGE (the staged deliverables) and OUTFILE.
;
; Silent use: setup.exe /S [/VST2DIR64=folder] [/VST2DIR32=folder]
;   (a folder with spaces quoted after the '=': GetOptions skips quoted text)
;             Uninstall.exe /S

Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestSupportedOS all

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include x64.nsh

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"

; The libraries a host has open cannot be replaced: the user closes the host and retries,
; or stops; skipping a file would leave an old and a new half installed side by side.
AllowSkipFiles off

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"

Var Vst2Dir64
Var Vst2Dir32

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_WELCOME
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipOn32BitWindows
!define MUI_DIRECTORYPAGE_VARIABLE $Vst2Dir64
!define MUI_DIRECTORYPAGE_TEXT_TOP "Setup installs the VST3 plug-in where every VST3 host finds it. Choose the folder your 64-bit hosts load VST2 plug-ins from."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "VST2 folder for 64-bit hosts"
!insertmacro MUI_PAGE_DIRECTORY
!define MUI_DIRECTORYPAGE_VARIABLE $Vst2Dir32
!define MUI_DIRECTORYPAGE_TEXT_TOP "Choose the folder your 32-bit hosts load VST2 plug-ins from."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "VST2 folder for 32-bit hosts"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; Stops before anything is written when a file to be replaced cannot be opened for
; writing; in a silent run the setup exits with error level 2.
!macro RequireWritable path
    ${If} ${FileExists} "${path}"
        ${Do}
            ClearErrors
            FileOpen $0 "${path}" a
            ${IfNot} ${Errors}
                FileClose $0
                ${Break}
            ${EndIf}
            ${If} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONSTOP "Setup cannot write$\r$\n$\r$\n${path}$\r$\n$\r$\nA host may have ${PRODUCT} open. Close it and choose Retry, or Cancel to stop without changing anything." /SD IDCANCEL IDCANCEL`
                SetErrorLevel 2
                Quit
            ${EndIf}
        ${Loop}
    ${EndIf}
!macroend

; The 64-bit libraries only on 64-bit Windows; there the 32-bit VST3 folder is the one
; under Program Files (x86), on 32-bit Windows the only one.
!macro ForEachInstalledFile action
    ${If} ${RunningX64}
        !insertmacro ${action} "$COMMONFILES64\VST3\${PRODUCT}.vst3\Contents\x86_64-win" "${PRODUCT}.vst3" "${STAGE}/VST3/${PRODUCT}.vst3/Contents/x86_64-win/${PRODUCT}.vst3"
        !insertmacro ${action} "$Vst2Dir64" "${PRODUCT}.dll" "${STAGE}/VST2/x64/${PRODUCT}.dll"
    ${EndIf}
    !insertmacro ${action} "$COMMONFILES32\VST3\${PRODUCT}.vst3\Contents\x86-win" "${PRODUCT}.vst3" "${STAGE}/VST3/${PRODUCT}.vst3/Contents/x86-win/${PRODUCT}.vst3"
    !insertmacro ${action} "$Vst2Dir32" "${PRODUCT}.dll" "${STAGE}/VST2/x86/${PRODUCT}.dll"
!macroend

; The standalone application of Windows' own architecture, with its Start-menu entry for
; every user.
!macro ForApplication action
    ${If} ${RunningX64}
        !insertmacro ${action} "$INSTDIR" "${PRODUCT}.exe" "${STAGE}/Application/x64/${PRODUCT}.exe"
    ${Else}
        !insertmacro ${action} "$INSTDIR" "${PRODUCT}.exe" "${STAGE}/Application/x86/${PRODUCT}.exe"
    ${EndIf}
!macroend

!macro CheckTarget folder name source
    !insertmacro RequireWritable "${folder}\${name}"
!macroend

!macro InstallTarget folder name source
    SetOutPath "${folder}"
    File "/oname=${name}" "${source}"
!macroend

; A library a host still has loaded goes when Windows next starts. An unknown folder
; (a damaged registry entry) is left alone rather than guessed.
!macro RemoveTarget folder name source
    ${If} "${folder}" != ""
        Delete /REBOOTOK "${folder}\${name}"
        RMDir /REBOOTOK "${folder}"
    ${EndIf}
!macroend

; Both 64-bit and 32-bit views of the registry hold a VST2 folder that hosts and other
; installers agree on; without one, a VST2 folder beside the VST3 one.
!macro DefaultVst2Folder variable view commonFiles
    SetRegView ${view}
    ReadRegStr ${variable} HKLM "Software\VST" "VSTPluginsPath"
    ${If} ${variable} == ""
        StrCpy ${variable} "${commonFiles}\VST2"
    ${EndIf}
!macroend

!macro UseNativeRegistryView
    ${If} ${RunningX64}
        SetRegView 64
    ${Else}
        SetRegView 32
    ${EndIf}
!macroend

Function .onInit
    ${If} ${RunningX64}
        !insertmacro DefaultVst2Folder $Vst2Dir64 64 "$COMMONFILES64"
    ${EndIf}
    !insertmacro DefaultVst2Folder $Vst2Dir32 32 "$COMMONFILES32"
    !insertmacro UseNativeRegistryView

    ; An update goes where the installed version went.
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "Vst2Folder64"
    ${If} $0 != ""
        StrCpy $Vst2Dir64 $0
    ${EndIf}
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "Vst2Folder32"
    ${If} $0 != ""
        StrCpy $Vst2Dir32 $0
    ${EndIf}

    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/VST2DIR64=" $0
    ${IfNot} ${Errors}
        StrCpy $Vst2Dir64 $0
    ${EndIf}
    ClearErrors
    ${GetOptions} $R0 "/VST2DIR32=" $0
    ${IfNot} ${Errors}
        StrCpy $Vst2Dir32 $0
    ${EndIf}
FunctionEnd

Function SkipOn32BitWindows
    ${IfNot} ${RunningX64}
        Abort
    ${EndIf}
FunctionEnd

Section
    !insertmacro ForEachInstalledFile CheckTarget
    !insertmacro ForApplication CheckTarget
    !insertmacro RequireWritable "$INSTDIR\Uninstall.exe"

    !insertmacro ForEachInstalledFile InstallTarget
    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ; Where the uninstaller finds the VST2 libraries again.
    ${If} ${RunningX64}
        WriteRegStr HKLM "${UNINSTALL_KEY}" "Vst2Folder64" "$Vst2Dir64"
    ${EndIf}
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Vst2Folder32" "$Vst2Dir32"
SectionEnd

Section "Application"
    !insertmacro ForApplication InstallTarget
    SetShellVarContext all
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${PRODUCT}.exe"
SectionEnd

Function un.onInit
    !insertmacro UseNativeRegistryView
    ReadRegStr $Vst2Dir64 HKLM "${UNINSTALL_KEY}" "Vst2Folder64"
    ReadRegStr $Vst2Dir32 HKLM "${UNINSTALL_KEY}" "Vst2Folder32"
FunctionEnd

; Removes what setup wrote; folders go only once they are empty, so nothing of other
; plug-ins is touched.
Section Uninstall
    !insertmacro ForEachInstalledFile RemoveTarget
    SetShellVarContext all
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    Delete /REBOOTOK "$INSTDIR\${PRODUCT}.exe"
    ${If} ${RunningX64}
        RMDir "$COMMONFILES64\VST3\${PRODUCT}.vst3\Contents"
        RMDir "$COMMONFILES64\VST3\${PRODUCT}.vst3"
        RMDir "$COMMONFILES64\VST3"
    ${EndIf}
    RMDir "$COMMONFILES32\VST3\${PRODUCT}.vst3\Contents"
    RMDir "$COMMONFILES32\VST3\${PRODUCT}.vst3"
    RMDir "$COMMONFILES32\VST3"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    ${If} ${RebootFlag}
        MessageBox MB_OK|MB_ICONINFORMATION "A host has ${PRODUCT} open; its last files are removed when Windows next starts." /SD IDOK
    ${EndIf}
SectionEnd
