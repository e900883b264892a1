; The Windows setup program: the VST3 bundle into the VST3 folder of each architecture
; (Common Files), the VST2 libraries into folders the user chooses, and an uninstaller
; listed in Add/Remove Programs. Built by Packages.cmake, which defines PRODUCT,
; VERSION, PUBLISHER, STAGE (the staged deliverables), ICON (the application's .ico)
; and OUTFILE.
;
; Silent use: setup.exe /S [/VST2DIR64=folder] [/VST2DIR32=folder]
;   (a folder with spaces quoted after the '=': GetOptions skips quoted text)
;             Uninstall.exe /S
;
; A setup that fails leaves the machine as it found it, says why in a message and in
; %TEMP%\Krellform-setup.log, and exits with
;   2  a file to be replaced is open in a host
;   3  a folder to install into cannot be made or written
;   4  writing failed part way (a full disk, say); what was written is undone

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

!define SETUP_LOG "$TEMP\${PRODUCT}-setup.log"
; A file set aside while its replacement is written, until the install has succeeded.
!define BACKUP_SUFFIX ".setup-backup"

Var Vst2Dir64
Var Vst2Dir32
; The file being written, for the message when writing it fails.
Var Writing
; 1 when the Add/Remove Programs entry was there before this install.
Var UninstallKeyExisted

!define MUI_ABORTWARNING
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_WELCOME
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipOn32BitWindows
!define MUI_DIRECTORYPAGE_VARIABLE $Vst2Dir64
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE CheckChosenVst2Folder64
!define MUI_DIRECTORYPAGE_TEXT_TOP "Setup installs the VST3 plug-in where every VST3 host finds it. Choose the folder your 64-bit hosts load VST2 plug-ins from."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "VST2 folder for 64-bit hosts"
!insertmacro MUI_PAGE_DIRECTORY
!define MUI_DIRECTORYPAGE_VARIABLE $Vst2Dir32
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE CheckChosenVst2Folder32
!define MUI_DIRECTORYPAGE_TEXT_TOP "Choose the folder your 32-bit hosts load VST2 plug-ins from."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "VST2 folder for 32-bit hosts"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; Writes the reason to the log, shows it (not in a silent run) and exits with code.
Function Fail
    Exch $R0 ; reason
    Exch
    Exch $R1 ; exit code
    FileOpen $R2 "${SETUP_LOG}" w
    FileWrite $R2 "$R0$\r$\n"
    FileClose $R2
    MessageBox MB_OK|MB_ICONSTOP "$R0" /SD IDOK
    SetErrorLevel $R1
    Quit
FunctionEnd

!macro Fail code reason
    Push ${code}
    Push "${reason}"
    Call Fail
!macroend

; Removes the folder in $R8 and each of its parents up to, not including, the one in $R9,
; as far as they are empty.
Function RemoveMadeFolders
    ${Do}
        ${If} $R8 == $R9
        ${OrIf} $R8 == ""
            ${Break}
        ${EndIf}
        RMDir $R8
        ${GetParent} $R8 $R8
    ${Loop}
FunctionEnd

; Whether the folder in $R0 is a full path that can be made and written: a probe file
; shows that, and goes again with every folder made for it. Leaves in $R5 why not (empty
; when it can), and in $R1 the nearest folder that exists already: undoing the install
; removes the folders it made up to there.
Function CheckFolder
    StrCpy $R5 ""
    StrCpy $R2 $R0 2 1
    StrCpy $R3 $R0 2
    ${If} $R2 != ":\"
    ${AndIf} $R3 != "\\"
        StrCpy $R5 "Setup cannot install into $R0: it is not a full path such as C:\VST."
        Return
    ${EndIf}
    ${If} ${FileExists} "$R0"
    ${AndIfNot} ${FileExists} "$R0\*.*"
        StrCpy $R5 "Setup cannot install into $R0: it is a file, not a folder."
        Return
    ${EndIf}
    StrCpy $R1 $R0
    ${DoUntil} ${FileExists} "$R1\*.*"
        ${GetParent} $R1 $R2
        ${If} $R2 == ""
            StrCpy $R5 "Setup cannot make the folder $R0: $R1 does not exist."
            Return
        ${EndIf}
        StrCpy $R1 $R2
    ${Loop}
    ClearErrors
    CreateDirectory "$R0"
    ${If} ${Errors}
        StrCpy $R5 "Setup cannot make the folder $R0 in $R1."
    ${Else}
        StrCpy $R2 "$R0\${PRODUCT}-setup-probe.tmp"
        ClearErrors
        FileOpen $R3 "$R2" w
        ${If} ${Errors}
            StrCpy $R5 "Setup cannot write into the folder $R0."
        ${Else}
            FileClose $R3
            Delete "$R2"
        ${EndIf}
    ${EndIf}
    StrCpy $R8 $R0
    StrCpy $R9 $R1
    Call RemoveMadeFolders
FunctionEnd

; A folder chosen on a page that setup cannot use is named there, with the reason, and
; the page stays until another is chosen.
!macro CheckChosenFolder folder
    StrCpy $R0 "${folder}"
    Call CheckFolder
    ${If} $R5 != ""
        MessageBox MB_OK|MB_ICONEXCLAMATION "$R5$\r$\n$\r$\nChoose another folder."
        Abort
    ${EndIf}
!macroend

Function CheckChosenVst2Folder64
    !insertmacro CheckChosenFolder $Vst2Dir64
FunctionEnd

Function CheckChosenVst2Folder32
    !insertmacro CheckChosenFolder $Vst2Dir32
FunctionEnd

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
                !insertmacro Fail 2 "Setup cannot write ${path}: a host may have it open. Nothing was changed."
            ${EndIf}
        ${Loop}
    ${EndIf}
!macroend

; Each file setup writes: an id for its variables, which Windows gets it (all, x64, x86),
; folder, name and staged source (none for the uninstaller). The 32-bit VST3 folder is
; the one under Program Files (x86) on 64-bit Windows, on 32-bit Windows the only one.
!macro ForEachInstalledFile action
    !insertmacro ${action} Vst3x64 x64 "$COMMONFILES64\VST3\${PRODUCT}.vst3\Contents\x86_64-win" "${PRODUCT}.vst3" "${STAGE}/VST3/${PRODUCT}.vst3/Contents/x86_64-win/${PRODUCT}.vst3"
    !insertmacro ${action} Vst2x64 x64 "$Vst2Dir64" "${PRODUCT}.dll" "${STAGE}/VST2/x64/${PRODUCT}.dll"
    ; CLAP hosts on Windows are 64-bit: the module goes where all of them look.
    !insertmacro ${action} Clapx64 x64 "$COMMONFILES64\CLAP" "${PRODUCT}.clap" "${STAGE}/CLAP/${PRODUCT}.clap"
    !insertmacro ${action} Vst3x86 all "$COMMONFILES32\VST3\${PRODUCT}.vst3\Contents\x86-win" "${PRODUCT}.vst3" "${STAGE}/VST3/${PRODUCT}.vst3/Contents/x86-win/${PRODUCT}.vst3"
    !insertmacro ${action} Vst2x86 all "$Vst2Dir32" "${PRODUCT}.dll" "${STAGE}/VST2/x86/${PRODUCT}.dll"
    ; The standalone application of Windows' own architecture.
    !insertmacro ${action} Appx64 x64 "$INSTDIR" "${PRODUCT}.exe" "${STAGE}/Application/x64/${PRODUCT}.exe"
    !insertmacro ${action} Appx86 x86 "$INSTDIR" "${PRODUCT}.exe" "${STAGE}/Application/x86/${PRODUCT}.exe"
!macroend

!macro ForEachWrittenFile action
    !insertmacro ForEachInstalledFile ${action}
    !insertmacro ${action} Uninstaller all "$INSTDIR" "Uninstall.exe" ""
!macroend

!macro OnThisWindows windows
    !if ${windows} == x64
        ${If} ${RunningX64}
    !else if ${windows} == x86
        ${IfNot} ${RunningX64}
    !else
        ${If} 1 == 1
    !endif
!macroend

; Whether the file was there before, and the nearest folder above it that was.
!macro DeclareTarget id windows folder name source
    Var Existed${id}
    Var Ancestor${id}
!macroend
!insertmacro ForEachWrittenFile DeclareTarget

!macro CheckTarget id windows folder name source
    !insertmacro OnThisWindows ${windows}
        StrCpy $R0 "${folder}"
        Call CheckFolder
        ${If} $R5 != ""
            !insertmacro Fail 3 "$R5 Nothing was changed."
        ${EndIf}
        StrCpy $Ancestor${id} $R1
        !insertmacro RequireWritable "${folder}\${name}"
        StrCpy $Existed${id} 0
        ${If} ${FileExists} "${folder}\${name}"
            StrCpy $Existed${id} 1
        ${EndIf}
    ${EndIf}
!macroend

; A file being replaced is set aside first, so that a failure can put it back. Writing
; that fails ends in .onInstFailed.
!macro InstallTarget id windows folder name source
    !insertmacro OnThisWindows ${windows}
        StrCpy $Writing "${folder}\${name}"
        ${If} $Existed${id} == 1
            Delete "$Writing${BACKUP_SUFFIX}"
            ClearErrors
            Rename "$Writing" "$Writing${BACKUP_SUFFIX}"
            ${If} ${Errors}
                Call Undo
                !insertmacro Fail 4 "Setup cannot set aside $Writing to replace it. Nothing was changed."
            ${EndIf}
        ${EndIf}
        SetOutPath "${folder}"
        !if "${source}" == ""
            WriteUninstaller "$Writing"
        !else
            File "/oname=${name}" "${source}"
        !endif
        ${IfNot} ${FileExists} "$Writing"
            Call Undo
            !insertmacro Fail 4 "Setup cannot write $Writing. Nothing was changed."
        ${EndIf}
    ${EndIf}
!macroend

!macro UndoTarget id windows folder name source
    !insertmacro OnThisWindows ${windows}
        ${If} ${FileExists} "${folder}\${name}${BACKUP_SUFFIX}"
            Delete "${folder}\${name}"
            Rename "${folder}\${name}${BACKUP_SUFFIX}" "${folder}\${name}"
        ${ElseIf} $Existed${id} == 0
            Delete "${folder}\${name}"
        ${EndIf}
        StrCpy $R8 "${folder}"
        StrCpy $R9 $Ancestor${id}
        Call RemoveMadeFolders
    ${EndIf}
!macroend

!macro DropBackup id windows folder name source
    !insertmacro OnThisWindows ${windows}
        Delete "${folder}\${name}${BACKUP_SUFFIX}"
    ${EndIf}
!macroend

; Puts back every file as it was and removes the folders the install made; the
; Add/Remove Programs entry goes if this install made it.
Function Undo
    !insertmacro ForEachWrittenFile UndoTarget
    ${If} $UninstallKeyExisted == 0
        DeleteRegKey HKLM "${UNINSTALL_KEY}"
    ${EndIf}
FunctionEnd

; A library a host still has loaded goes when Windows next starts. An unknown folder
; (a damaged registry entry) is left alone rather than guessed.
!macro RemoveTarget id windows folder name source
    !insertmacro OnThisWindows ${windows}
        ${If} "${folder}" != ""
            Delete /REBOOTOK "${folder}\${name}"
            RMDir /REBOOTOK "${folder}"
        ${EndIf}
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
    ; Everything that can fail is tried before anything is written.
    ClearErrors
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "DisplayName"
    StrCpy $UninstallKeyExisted 1
    ${If} ${Errors}
        StrCpy $UninstallKeyExisted 0
    ${EndIf}
    !insertmacro ForEachWrittenFile CheckTarget

    !insertmacro ForEachWrittenFile InstallTarget

    ClearErrors
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\${PRODUCT}.exe",0'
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
    ${If} ${Errors}
        Call Undo
        !insertmacro Fail 4 "Setup cannot write the Add/Remove Programs entry. Nothing was changed."
    ${EndIf}

    !insertmacro ForEachWrittenFile DropBackup

    ; The application's Start-menu entry, for every user.
    SetShellVarContext all
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${PRODUCT}.exe"
SectionEnd

; A file that cannot be written (after Retry, or at once in a silent run) aborts the
; install here.
Function .onInstFailed
    Call Undo
    !insertmacro Fail 4 "Setup cannot write $Writing. Nothing was changed."
FunctionEnd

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
    ${If} ${RunningX64}
        RMDir "$COMMONFILES64\VST3\${PRODUCT}.vst3\Contents"
        RMDir "$COMMONFILES64\VST3\${PRODUCT}.vst3"
        RMDir "$COMMONFILES64\VST3"
        RMDir "$COMMONFILES64\CLAP"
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
