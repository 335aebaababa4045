// Every language-text key the program looks up, each under one name, and the
// list of all of them (kTextKeys) that a test checks every language file
// against.
//
// The names and the list come from one table, QX_TEXT_KEYS below, so they
// cannot drift apart: a key gets its name only by a line of the table, and
// every line of the table is in the list. Code looks texts up by these names
// only, never by a number (or by a key it stored from one: a default
// profile's name, a button's description), so each key it uses is in the
// list. X(name, id) is one text; RANGE(first, count, id, n) is a run of n
// texts from id, which the code counts through as first + i for i below
// count.
#pragma once

#include <array>
#include <cstddef>

// clang-format off
#define QX_TEXT_KEYS(X, RANGE)                                                                          \
    /* The window frame: its buttons' tooltips, the page tabs, the action bar. */                       \
    X(kTextClose, 5)                                                                                    \
    X(kTextMinimize, 6)                                                                                 \
    X(kTextMaximize, 7)                                                                                 \
    X(kTextTabHome, 71)                                                                                 \
    X(kTextTabKeys, 72)                                                                                 \
    X(kTextTabPerformance, 73)                                                                          \
    X(kTextTabMacros, 74)                                                                               \
    X(kTextTabSettings, 76)                                                                             \
    X(kTextRead, 21)                                                                                    \
    X(kTextApply, 22)                                                                                   \
    X(kTextResetProfile, 112) /* the button; also the title of its completion */                        \
    X(kTextProfileImport, 113) /* also the title of the import's messages */                            \
    X(kTextProfileExport, 114) /* also the title of the export's messages */                            \
    X(kTextReadHelp, 1301)                                                                              \
    X(kTextResetHelp, 1302)                                                                             \
    X(kTextImportHelp, 1303)                                                                            \
    X(kTextExportHelp, 1304)                                                                            \
    X(kTextApplyHelp, 1305)                                                                             \
    X(kTextUnappliedChanges, 934) /* the apply button's tooltip while the mouse lacks stored changes */ \
    /* Names a screen reader says for controls without a caption of their own. */                       \
    X(kTextButtonFunction, 1500) /* "Button %s function" */                                             \
    X(kTextProfile, 1501)                                                                               \
    X(kTextPages, 1502)                                                                                 \
    X(kTextDpiLevel, 1503)                                                                              \
    /* The device states, the link and battery help, the battery line ("%s" is */                       \
    /* the percentage). */                                                                              \
    X(kTextStateNoDevice, 50)                                                                           \
    X(kTextStateCable, 51)                                                                              \
    X(kTextStateReceiver, 52)                                                                           \
    X(kTextStateOffline, 53)                                                                            \
    X(kTextStateBluetooth, 54)                                                                          \
    X(kTextLinkHelp, 938)                                                                               \
    X(kTextBatteryHelp, 939)                                                                            \
    X(kTextBatteryLevel, 930)                                                                           \
    X(kTextBatteryCharging, 931)                                                                        \
    X(kTextBatteryUnknown, 932)                                                                         \
    /* The home page: why nothing can be set, and the versions. */                                      \
    X(kTextBluetoothMessage, 56)                                                                        \
    X(kTextNoDeviceHint, 57)                                                                            \
    X(kTextMouseNotAnswering, 933) /* the receiver is there, its mouse does not answer */               \
    X(kTextDeviceNotAccessible, 905)                                                                    \
    X(kTextMouseFirmware, 651)                                                                          \
    X(kTextReceiverFirmware, 652)                                                                       \
    /* Message box buttons: the one of a notice, and those of a question. */                            \
    X(kTextOk, 20)                                                                                      \
    X(kTextYes, 23)                                                                                     \
    X(kTextCancel, 25)                                                                                  \
    /* The button functions, each by the name the lists show; the categories whose */                   \
    /* value is chosen in the assignment dialog. */                                                     \
    X(kTextLeftClick, 121)                                                                              \
    X(kTextRightClick, 122)                                                                             \
    X(kTextMiddleClick, 123)                                                                            \
    X(kTextForwardClick, 124)                                                                           \
    X(kTextBackwardClick, 125)                                                                          \
    X(kTextLeftDoubleClick, 126)                                                                        \
    X(kTextScrollUp, 127)                                                                               \
    X(kTextScrollDown, 128)                                                                             \
    X(kTextDpiSwitch, 90)                                                                               \
    X(kTextModeSwitch, 91)                                                                              \
    X(kTextSpecialFunction, 156)                                                                        \
    X(kTextDpiUp, 150)                                                                                  \
    X(kTextDpiDown, 151)                                                                                \
    X(kTextDpiCycle, 152)                                                                               \
    X(kTextDeviceControl1, 153)                                                                         \
    X(kTextDeviceControl2, 154)                                                                         \
    X(kTextDeviceControl3, 155)                                                                         \
    X(kTextKeyboard, 160)                                                                               \
    X(kTextMacro, 161)                                                                                  \
    X(kTextDisabled, 162)                                                                               \
    X(kTextMultimedia, 163)                                                                             \
    X(kTextSystemShortcut, 164)                                                                         \
    X(kTextEmoji, 950)                                                                                  \
    /* Multimedia functions. */                                                                         \
    X(kTextVolumeUp, 175)                                                                               \
    X(kTextVolumeDown, 176)                                                                             \
    X(kTextMute, 177)                                                                                   \
    X(kTextMediaPlayer, 178)                                                                            \
    X(kTextPlayPause, 179)                                                                              \
    X(kTextPreviousTrack, 180)                                                                          \
    X(kTextNextTrack, 181)                                                                              \
    X(kTextStopPlaying, 182)                                                                            \
    /* System shortcuts; Copy is also the suffix of a copied macro's name. */                           \
    X(kTextBrightnessUp, 185)                                                                           \
    X(kTextBrightnessDown, 186)                                                                         \
    X(kTextCalculator, 187)                                                                             \
    X(kTextShowDesktop, 188)                                                                            \
    X(kTextFileManager, 189)                                                                            \
    X(kTextWebBrowser, 190)                                                                             \
    X(kTextEmail, 191)                                                                                  \
    X(kTextRefresh, 192)                                                                                \
    X(kTextSwitchWindows, 193)                                                                          \
    X(kTextScreenshot, 194)                                                                             \
    X(kTextCopy, 31)                                                                                    \
    X(kTextPaste, 32)                                                                                   \
    X(kTextCut, 36)                                                                                     \
    /* The meanings shown beside the emoji codes: emoji n has key */                                    \
    /* kTextEmojiMeaningFirst + n - 1. */                                                               \
    RANGE(kTextEmojiMeaningFirst, kTextEmojiMeaningCount, 14001, 109)                                   \
    /* Keys page and its assignment dialog: the heading, "Button" before its */                         \
    /* number, the response time, the dialog's title, the key field's hint, the */                      \
    /* notes when keys are read from its own window only, when there is no */                           \
    /* macro to pick and when the desktop does not let programs type, and the */                        \
    /* locked left button's help. */                                                                    \
    X(kTextKeysHeading, 101)                                                                            \
    X(kTextKeysButton, 103)                                                                             \
    X(kTextResponseTime, 111)                                                                           \
    X(kTextAssignDialog, 170)                                                                           \
    X(kTextPressAKey, 951)                                                                              \
    X(kTextCaptureInWindowOnly, 952)                                                                    \
    X(kTextNoMacroYet, 953)                                                                             \
    X(kTextDesktopCannotType, 1600)                                                                     \
    X(kTextLeftButtonLockedHelp, 1306)                                                                  \
    /* Performance page: stages, report rate, their resets and questions (titled */                     \
    /* by the button), lighting and its modes, the sensor and wheel options. */                         \
    X(kTextDpiHelp, 252)                                                                                \
    X(kTextDpiReset, 253)                                                                               \
    X(kTextDpiResetQuestion, 258)                                                                       \
    X(kTextDpi, 260)                                                                                    \
    X(kTextStage, 261) /* "Stage" before its number */                                                  \
    X(kTextReportRate, 255)                                                                             \
    X(kTextReportRateHelp, 256)                                                                         \
    X(kTextRateReset, 257)                                                                              \
    X(kTextRateResetQuestion, 259)                                                                      \
    X(kTextLighting, 500)                                                                               \
    RANGE(kTextLightModeFirst, kTextLightModeCount, 531, 7)                                             \
    X(kTextLightingSleep, 610)                                                                          \
    X(kTextMinutes, 611)                                                                                \
    X(kTextHour, 613)                                                                                   \
    X(kTextLiftOff, 560)                                                                                \
    X(kTextLiftOffHelp, 561)                                                                            \
    X(kTextSensor, 573)                                                                                 \
    X(kTextAngleSnapping, 585)                                                                          \
    X(kTextRippleControl, 586)                                                                          \
    X(kTextMotionSync, 587)                                                                             \
    X(kTextAngleSnappingHelp, 935)                                                                      \
    X(kTextRippleControlHelp, 936)                                                                      \
    X(kTextMotionSyncHelp, 937)                                                                         \
    X(kTextScrollDirection, 600)                                                                        \
    X(kTextScrollStandard, 601)                                                                         \
    X(kTextScrollReversed, 602)                                                                         \
    X(kTextScrollDirectionHelp, 603)                                                                    \
    X(kTextEsports, 605)                                                                                \
    X(kTextEsportsOn, 606)                                                                              \
    X(kTextEsportsOff, 607)                                                                             \
    X(kTextEsportsHelp, 608)                                                                            \
    /* Macro page: the list and its menu, the event list, the editor. */                                \
    X(kTextMacros, 350)                                                                                 \
    X(kTextDefaultMacroName, 351) /* also the word of the macro category */                             \
    X(kTextEvents, 352)                                                                                 \
    X(kTextMacroCaption, 353) /* "New macro"; also the title of the macro limit */                      \
    X(kTextMacroImport, 26) /* also the title of the import's messages */                               \
    X(kTextMacroExport, 27) /* also the title of the export's messages */                               \
    X(kTextDeleteMacro, 30)                                                                             \
    X(kTextCopyMacro, 405)                                                                              \
    X(kTextMacroLimit, 415)                                                                             \
    X(kTextSelectMacroFirst, 387)                                                                       \
    X(kTextEditorHint, 355)                                                                             \
    X(kTextInsert, 39)                                                                                  \
    X(kTextDeleteEvent, 357)                                                                            \
    X(kTextColumnNo, 388)                                                                               \
    X(kTextColumnEvent, 389)                                                                            \
    X(kTextColumnValue, 390)                                                                            \
    X(kTextEventCaption, 368) /* also the title of the event limit */                                   \
    X(kTextEventLimit, 386)                                                                             \
    X(kTextMacroPressKey, 385)                                                                          \
    X(kTextKindLabel, 391)                                                                              \
    X(kTextValueLabel, 392)                                                                             \
    /* The kinds of events in the editor's list and the event list. */                                  \
    X(kTextMouseEvent, 393)                                                                             \
    X(kTextKeyEvent, 394)                                                                               \
    X(kTextPauseEvent, 395)                                                                             \
    X(kTextPointerLeft, 406)                                                                            \
    X(kTextPointerRight, 407)                                                                           \
    X(kTextPointerUp, 408)                                                                              \
    X(kTextPointerDown, 409)                                                                            \
    /* The pointer move's direction buttons. */                                                         \
    X(kTextLeft, 411)                                                                                   \
    X(kTextRight, 412)                                                                                  \
    X(kTextUp, 413)                                                                                     \
    X(kTextDown, 414)                                                                                   \
    /* The insert menu: mouse pair, key pair, pause, pointer move. */                                   \
    X(kTextInsertMousePair, 396)                                                                        \
    X(kTextInsertKeyPair, 397)                                                                          \
    X(kTextInsertPause, 398)                                                                            \
    X(kTextInsertPointerMove, 410)                                                                      \
    /* The event menu: to top, up, down, to bottom. */                                                  \
    RANGE(kTextEventMenuFirst, kTextEventMenuCount, 400, 4)                                             \
    /* Pauses and playing. */                                                                           \
    X(kTextPauses, 360)                                                                                 \
    X(kTextNoPause, 361)                                                                                \
    X(kTextMeasuredPause, 362)                                                                          \
    X(kTextFixedPause, 363)                                                                             \
    X(kTextPlayback, 364)                                                                               \
    X(kTextRepeatWhileHeld, 365)                                                                        \
    X(kTextRepeatUntilPressed, 366)                                                                     \
    X(kTextPlayCount, 367)                                                                              \
    /* Recording. */                                                                                    \
    X(kTextRecord, 358)                                                                                 \
    X(kTextStop, 359)                                                                                   \
    X(kTextRecordingInWindowOnly, 970)                                                                  \
    X(kTextRecordingRuns, 971)                                                                          \
    X(kTextRecordingNotStored, 972)                                                                     \
    /* A pause run the mouse gets shortened ("%s": the milliseconds it waits); a */                     \
    /* macro with no room left to record into; the question before deleting a */                        \
    /* macro with events ("%s": its name) or one that buttons play ("%s": its */                        \
    /* name, then the buttons); one such button ("%s": its number, then its */                          \
    /* profile's). */                                                                                   \
    X(kTextPauseShortened, 1152)                                                                        \
    X(kTextMacroFull, 1400)                                                                             \
    X(kTextDeleteMacroTitle, 1401)                                                                      \
    X(kTextDeleteMacroWithEvents, 1402)                                                                 \
    X(kTextDeleteMacroPlayed, 1403)                                                                     \
    X(kTextButtonInProfile, 1404)                                                                       \
    /* Settings page: the desktop's mouse settings and their help. */                                   \
    X(kTextPointer, 630) /* also the desktop panel's title */                                           \
    X(kTextDesktopSettings, 631)                                                                        \
    X(kTextSlow, 632)                                                                                   \
    X(kTextFast, 633)                                                                                   \
    X(kTextPointerPrecision, 634)                                                                       \
    X(kTextWheelScrolling, 635)                                                                         \
    X(kTextWheelLines, 636)                                                                             \
    X(kTextWheelScreen, 637)                                                                            \
    X(kTextDoubleClickSpeed, 638)                                                                       \
    X(kTextDesktopHelpBottom, 639)                                                                      \
    X(kTextDesktopHelpTop, 640)                                                                         \
    X(kTextDesktopPanel, 641)                                                                           \
    X(kTextKeptByProgram, 1113) /* "%s" is the setting's caption */                                     \
    X(kTextNoneDesktopWide, 1114)                                                                       \
    X(kTextNoMousePanel, 1111)                                                                          \
    /* Settings page: versions, start at login, language, factory settings, the */                      \
    /* left-button lock, and their notices. */                                                          \
    X(kTextGeneral, 650)                                                                                \
    X(kTextSoftwareVersion, 653)                                                                        \
    X(kTextStartAtLogin, 654)                                                                           \
    X(kTextLanguage, 657)                                                                               \
    X(kTextFactorySettings, 658)                                                                        \
    X(kTextRestore, 659)                                                                                \
    X(kTextLeftButtonLock, 672)                                                                         \
    X(kTextSettingsNotice, 576)                                                                         \
    X(kTextFactoryRestoreTitle, 670)                                                                    \
    X(kTextFactoryRestoreQuestion, 671)                                                                 \
    X(kTextUnlockQuestion, 675)                                                                         \
    X(kTextLockTitle, 676)                                                                              \
    X(kTextLanguageFileUnusable, 1110)                                                                  \
    X(kTextAutostartUnchanged, 1112)                                                                    \
    X(kTextFactoryRestoreFailedTitle, 1115)                                                             \
    X(kTextFactoryRestoreFailed, 1116)                                                                  \
    /* Each language file's name of its own language ("Deutsch", "简体中文"), by */                         \
    /* which the settings page offers it. */                                                            \
    X(kTextLanguageName, 1650)                                                                          \
    /* The names the default profiles are stored under. */                                              \
    X(kTextDefaultProfile1, 800)                                                                        \
    X(kTextDefaultProfile2, 801)                                                                        \
    X(kTextDefaultProfile3, 811)                                                                        \
    X(kTextDefaultProfile4, 821)                                                                        \
    X(kTextDefaultProfile5, 831)                                                                        \
    /* What a finished task tells: apply, reset and its question, factory restore, */                   \
    /* an apply the mouse took only in part (asking to apply again), a mouse that */                    \
    /* does not answer its receiver. */                                                                 \
    X(kTextAppliedTitle, 115)                                                                           \
    X(kTextApplied, 210)                                                                                \
    X(kTextResetDone, 212)                                                                              \
    X(kTextResetQuestion, 200)                                                                          \
    X(kTextResetTitle, 201)                                                                             \
    X(kTextApplyFailedTitle, 900)                                                                       \
    X(kTextApplyFailed, 901)                                                                            \
    X(kTextResetFailed, 902)                                                                            \
    X(kTextMacrosTooLarge, 904)                                                                         \
    X(kTextAppliedPartly, 1150)                                                                         \
    X(kTextFactoryRestoreNotSent, 1151)                                                                 \
    X(kTextFactoryRestoredTitle, 1309)                                                                  \
    X(kTextFactoryRestored, 1310)                                                                       \
    X(kTextApplyMouseOffline, 1311)                                                                     \
    X(kTextResetMouseOffline, 1312)                                                                     \
    /* Another program's command sequence held the mouse. */                                            \
    X(kTextMouseBusyTitle, 918)                                                                         \
    X(kTextMouseBusy, 919)                                                                              \
    /* The settings database: "%s" is the file, then the reason (the rest). */                          \
    X(kTextDatabaseTitle, 906)                                                                          \
    X(kTextDatabaseUnusable, 907)                                                                       \
    X(kTextDatabaseReadOnly, 908)                                                                       \
    X(kTextChangeNotStored, 909)                                                                        \
    X(kTextReadNotStored, 926)                                                                          \
    X(kTextDatabaseMovedAside, 903) /* "%s" is the moved file */                                        \
    X(kTextDatabaseFolderBlocked, 910)                                                                  \
    X(kTextDatabaseIsFolder, 911)                                                                       \
    X(kTextDatabaseNoAccess, 912)                                                                       \
    X(kTextDatabaseBusy, 913)                                                                           \
    X(kTextDatabaseUnreadable, 914)                                                                     \
    X(kTextDatabaseDiskFull, 1250)                                                                      \
    X(kTextDatabaseWriteProtected, 1720)                                                                \
    /* config.xml, a language file: "%s" is the file. */                                                \
    X(kTextDescriptorMissing, 915)                                                                      \
    X(kTextDescriptorDamaged, 916)                                                                      \
    X(kTextLanguageFileFallback, 917)                                                                   \
    /* Starting: no display; the runtime folder ("%s" is the folder, then the */                        \
    /* reason); another copy that does not answer. */                                                   \
    X(kTextNoDisplay, 1300)                                                                             \
    X(kTextRuntimeFolderUnsafe, 920)                                                                    \
    X(kTextRuntimeFolderCannotMake, 921)                                                                \
    X(kTextRuntimeFolderNotAFolder, 922)                                                                \
    X(kTextRuntimeFolderNotOwned, 923)                                                                  \
    X(kTextRuntimeFolderOpenToOthers, 924)                                                              \
    X(kTextOtherCopySilent, 925)                                                                        \
    /* Profile and macro files: "%s" is the file, or what in it cannot be used; */                      \
    /* where an export went. */                                                                         \
    X(kTextFileUnreadable, 990)                                                                         \
    X(kTextNotAProfileFile, 991)                                                                        \
    X(kTextNotAMacroFile, 992)                                                                          \
    X(kTextFileBadValue, 993)                                                                           \
    X(kTextFileNotStored, 994)                                                                          \
    X(kTextFileNotWritten, 995)                                                                         \
    X(kTextMacroGone, 996)                                                                              \
    X(kTextProfileSavedTo, 1307)                                                                        \
    X(kTextMacroSavedTo, 1308)                                                                          \
    /* Battery notices; "%s" is the level in percent. */                                                \
    X(kTextBatteryLowTitle, 1130)                                                                       \
    X(kTextBatteryLowBody, 1131)                                                                        \
    X(kTextBatteryEmptyTitle, 1132)                                                                     \
    X(kTextBatteryEmptyBody, 1133)                                                                      \
    X(kTextBatteryChargedTitle, 1134)                                                                   \
    X(kTextBatteryChargedBody, 1135)                                                                    \
    /* The tray icon's menu and tooltip, and the notice of a window closed to it. */                    \
    X(kTextTrayShowWindow, 1136)                                                                        \
    X(kTextTrayQuit, 1137)                                                                              \
    X(kTextTrayProfileMenu, 1138)                                                                       \
    X(kTextTrayStageMenu, 1139)                                                                         \
    X(kTextTrayProfile, 1140) /* "%s" is the profile's name */                                          \
    X(kTextTrayStage, 1141) /* "%s": the stage's number, then its DPI */                                \
    X(kTextTrayKeptTitle, 1142)                                                                         \
    X(kTextTrayKept, 1143)                                                                              \
    /* Changes the mouse has not received, before they could be left or */                             \
    /* overwritten ("%s": the profiles' names), and after a read that kept */                           \
    /* them; a read the database's lock kept out ("%s": the file), at */                                \
    /* start-up or arrival, and on Read; between the items of a list. */                                \
    X(kTextUnappliedTitle, 1320)                                                                        \
    X(kTextUnappliedQuestion, 1321)                                                                     \
    X(kTextUnappliedKeptQuestion, 1322)                                                                 \
    X(kTextApplyNow, 1323)                                                                              \
    X(kTextDiscard, 1324)                                                                               \
    X(kTextStartupReadLocked, 1325)                                                                     \
    X(kTextReadLocked, 1326)                                                                            \
    X(kTextListSeparator, 1327)                                                                         \
    /* The pointer speed slider, named apart from its "Slow" and "Fast" ends. */                       \
    X(kTextPointerSpeed, 1510)                                                                          \
    /* New texts go above this line, in a block of their own. */

// clang-format on

#define QX_TEXT_KEY(name, id) inline constexpr int name = id;
#define QX_TEXT_RANGE(first, count, id, n) inline constexpr int first = id; inline constexpr int count = n;
QX_TEXT_KEYS(QX_TEXT_KEY, QX_TEXT_RANGE)
#undef QX_TEXT_KEY
#undef QX_TEXT_RANGE

namespace text_keys {

// A run of keys of the table: one text, or a range.
struct Run {
    int first;
    int count;
};

#define QX_TEXT_KEY(name, id) Run{name, 1},
#define QX_TEXT_RANGE(first, count, id, n) Run{first, count},
inline constexpr Run kRuns[] = {QX_TEXT_KEYS(QX_TEXT_KEY, QX_TEXT_RANGE)};
#undef QX_TEXT_KEY
#undef QX_TEXT_RANGE

constexpr size_t KeyCount()
{
    size_t n = 0;
    for (const Run& run : kRuns)
        n += static_cast<size_t>(run.count);
    return n;
}

// Every key of the runs, ranges written out.
constexpr std::array<int, KeyCount()> Expand()
{
    std::array<int, KeyCount()> keys{};
    size_t at = 0;
    for (const Run& run : kRuns) {
        for (int i = 0; i < run.count; ++i)
            keys[at++] = run.first + i;
    }
    return keys;
}

}  // namespace text_keys

inline constexpr std::array<int, text_keys::KeyCount()> kTextKeys = text_keys::Expand();
