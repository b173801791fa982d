; Zelvo's Encoder's installer for Windows, built by `make windows`
; (packaging/windows_installer.cmake) with makensis, given:
;   VERSION        the program's version, as 1.0
;   FILE_VERSION   the same in the four numbers of a version resource, 1.0.0.0
;   OUTFILE        the installer to write
;   ENCODE         zelvo-encode.exe
;   TEXTS          the folder of the zip's texts (README.txt, LICENSE.txt, ...)
;   APP_ICON       the program's icon (.ico), for the installer and uninstaller
;   ZVX_ICON       the .zvx type's icon (.ico)
;   WINDOW         zelvo-encoder.exe, when the build has the window; the
;                  Start-menu entry, the .zvx type and the Explorer verb
;                  open it, and are left out without it.
;
; A per-user install: no administrator rights, the user's own program
; folder and the user's own classes and uninstall list (HKCU), as a
; Windows user installs a program for themself alone. /S installs and
; uninstalls silently. The texts follow the system's language (English or
; Turkish).

Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh

!define PRODUCT "Zelvo's Encoder"
!define PUBLISHER "Zelvo"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\ZelvoEncoder"
!define CLASSES "Software\Classes"
!define PROG_ID "ZelvoEncoder.zvx"
!define VERB_KEY "${CLASSES}\*\shell\ZelvoEncoder.encode"
!define APPLICATION_KEY "${CLASSES}\Applications\zelvo-encoder.exe"
; The texts beside the programs, as the zip holds them: EACH_TEXT runs
; the macro it is given once for each.
!macro EACH_TEXT DO
  !insertmacro ${DO} README.txt
  !insertmacro ${DO} BENIOKU.txt
  !insertmacro ${DO} HELP.txt
  !insertmacro ${DO} YARDIM.txt
  !insertmacro ${DO} MANUAL.txt
  !insertmacro ${DO} KILAVUZ.txt
  !insertmacro ${DO} LICENSE.txt
!macroend
!macro INSTALL_TEXT NAME
  File "${TEXTS}\${NAME}"
!macroend
!macro REMOVE_TEXT NAME
  Delete "$INSTDIR\${NAME}"
!macroend

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
; A second install goes where the first one went.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${FILE_VERSION}"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (C) 2026 ${PUBLISHER}"

!define MUI_ICON "${APP_ICON}"
!define MUI_UNICON "${APP_ICON}"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${TEXTS}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!ifdef WINDOW
  !define MUI_FINISHPAGE_RUN "$INSTDIR\zelvo-encoder.exe"
!endif
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\$(README)"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The first language is the one for any system that is neither.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Turkish"

LangString README ${LANG_ENGLISH} "README.txt"
LangString README ${LANG_TURKISH} "BENIOKU.txt"
LangString VERB ${LANG_ENGLISH} "Encode with Zelvo's Encoder"
LangString VERB ${LANG_TURKISH} "Zelvo's Encoder ile şifrele"
LangString ZVX_TYPE ${LANG_ENGLISH} "Zelvo's Encoder file"
LangString ZVX_TYPE ${LANG_TURKISH} "Zelvo's Encoder dosyası"
LangString SHORTCUT_COMMENT ${LANG_ENGLISH} "Hide a file from a casual look with a password (XOR, not encryption)"
LangString SHORTCUT_COMMENT ${LANG_TURKISH} "Bir dosyayı şifreyle meraklı gözlerden gizler (XOR; gerçek şifreleme değildir)"

; Tells Explorer that file types changed, so that the .zvx icon and the
; verbs show without a new login.
!macro ASSOCIATIONS_CHANGED
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
!macroend

Section
  SetOutPath "$INSTDIR"
  File "/oname=zelvo-encode.exe" "${ENCODE}"
  !insertmacro EACH_TEXT INSTALL_TEXT
  WriteUninstaller "$INSTDIR\uninstall.exe"

!ifdef WINDOW
  File "/oname=zelvo-encoder.exe" "${WINDOW}"
  File "/oname=zelvo-encoded.ico" "${ZVX_ICON}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\zelvo-encoder.exe" "" \
    "$INSTDIR\zelvo-encoder.exe" 0 SW_SHOWNORMAL "" "$(SHORTCUT_COMMENT)"

  ; The .zvx type opens in the window, with its own icon.
  WriteRegStr HKCU "${CLASSES}\.zvx" "" "${PROG_ID}"
  WriteRegStr HKCU "${CLASSES}\.zvx\OpenWithProgids" "${PROG_ID}" ""
  WriteRegStr HKCU "${CLASSES}\${PROG_ID}" "" "$(ZVX_TYPE)"
  WriteRegStr HKCU "${CLASSES}\${PROG_ID}\DefaultIcon" "" "$INSTDIR\zelvo-encoded.ico"
  WriteRegStr HKCU "${CLASSES}\${PROG_ID}\shell\open\command" "" '"$INSTDIR\zelvo-encoder.exe" "%1"'
  ; "Open with" lists the window by its name for any file.
  WriteRegStr HKCU "${APPLICATION_KEY}" "FriendlyAppName" "${PRODUCT}"
  WriteRegStr HKCU "${APPLICATION_KEY}\shell\open\command" "" '"$INSTDIR\zelvo-encoder.exe" "%1"'
  WriteRegStr HKCU "${APPLICATION_KEY}\SupportedTypes" ".zvx" ""

  ; Every file's context menu: one file at a time, as the window takes one.
  WriteRegStr HKCU "${VERB_KEY}" "" "$(VERB)"
  WriteRegStr HKCU "${VERB_KEY}" "Icon" "$INSTDIR\zelvo-encoder.exe"
  WriteRegStr HKCU "${VERB_KEY}" "MultiSelectModel" "Single"
  WriteRegStr HKCU "${VERB_KEY}\command" "" '"$INSTDIR\zelvo-encoder.exe" "%1"'
  !insertmacro ASSOCIATIONS_CHANGED
!endif

  ; The entry of the system's list of installed programs, written last
  ; (the uninstaller takes it away last): its size is that of the folder.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\uninstall.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "https://zelvo.example/encoder"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

; Takes away what the installer put in place and nothing else: its own
; files (never the folder's other content, since the user may have chosen
; a folder of their own), its keys, and the .zvx type's name only while it
; still names this program.
Section "Uninstall"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegKey HKCU "${VERB_KEY}"
  DeleteRegKey HKCU "${APPLICATION_KEY}"
  DeleteRegKey HKCU "${CLASSES}\${PROG_ID}"
  DeleteRegValue HKCU "${CLASSES}\.zvx\OpenWithProgids" "${PROG_ID}"
  DeleteRegKey /ifempty HKCU "${CLASSES}\.zvx\OpenWithProgids"
  ReadRegStr $0 HKCU "${CLASSES}\.zvx" ""
  ${If} $0 == "${PROG_ID}"
    DeleteRegValue HKCU "${CLASSES}\.zvx" ""
  ${EndIf}
  DeleteRegKey /ifempty HKCU "${CLASSES}\.zvx"
  !insertmacro ASSOCIATIONS_CHANGED

  Delete "$INSTDIR\zelvo-encode.exe"
  Delete "$INSTDIR\zelvo-encoder.exe"
  Delete "$INSTDIR\zelvo-encoded.ico"
  !insertmacro EACH_TEXT REMOVE_TEXT
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; The user's program folder, when this made it and it holds nothing else.
  RMDir "$LOCALAPPDATA\Programs"

  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
