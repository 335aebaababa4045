// Every language-text key the program looks up, in one list, so that a test
// can check that each language file has all of them.
#pragma once

#include <array>

// Messages of this program's own failure paths.
inline constexpr int kTextApplyFailedTitle = 900;
inline constexpr int kTextApplyFailed = 901;
inline constexpr int kTextResetFailed = 902;
inline constexpr int kTextDatabaseMovedAside = 903;  // "%s" is the moved file
inline constexpr int kTextMacrosTooLarge = 904;
inline constexpr int kTextDeviceNotAccessible = 905;
// Profile and macro files; "%s" is the file, or what in it cannot be used.
inline constexpr int kTextFileUnreadable = 990;
inline constexpr int kTextNotAProfileFile = 991;
inline constexpr int kTextNotAMacroFile = 992;
inline constexpr int kTextFileBadValue = 993;
inline constexpr int kTextFileNotStored = 994;
inline constexpr int kTextFileNotWritten = 995;
inline constexpr int kTextMacroGone = 996;

// The battery line: level ("%s" is the percentage), charging, not known.
inline constexpr int kTextBatteryLevel = 930;
inline constexpr int kTextBatteryCharging = 931;
inline constexpr int kTextBatteryUnknown = 932;
// The offline look's hint: the receiver is there, its mouse does not answer.
inline constexpr int kTextMouseNotAnswering = 933;
// The apply button's tooltip while the mouse lacks stored changes.
inline constexpr int kTextUnappliedChanges = 934;
// Help of the sensor options, the link indicator and the battery.
inline constexpr int kTextAngleSnappingHelp = 935;
inline constexpr int kTextRippleControlHelp = 936;
inline constexpr int kTextMotionSyncHelp = 937;
inline constexpr int kTextLinkHelp = 938;
inline constexpr int kTextBatteryHelp = 939;
// The keys page: the emoji category, the key field's hint, and the notes of
// the assignment dialog when keys are read from its own window only and when
// there is no macro to pick.
inline constexpr int kTextEmoji = 950;
inline constexpr int kTextPressAKey = 951;
inline constexpr int kTextCaptureInWindowOnly = 952;
inline constexpr int kTextNoMacroYet = 953;
// The settings database: "%s" is the file, then the reason (910..914).
inline constexpr int kTextDatabaseTitle = 906;
inline constexpr int kTextDatabaseUnusable = 907;
inline constexpr int kTextDatabaseReadOnly = 908;
inline constexpr int kTextChangeNotStored = 909;
inline constexpr int kTextDatabaseFolderBlocked = 910;
inline constexpr int kTextDatabaseIsFolder = 911;
inline constexpr int kTextDatabaseNoAccess = 912;
inline constexpr int kTextDatabaseBusy = 913;
inline constexpr int kTextDatabaseUnreadable = 914;
// config.xml, a language file: "%s" is the file.
inline constexpr int kTextDescriptorMissing = 915;
inline constexpr int kTextDescriptorDamaged = 916;
inline constexpr int kTextLanguageFileFallback = 917;
// Another program's command sequence held the mouse.
inline constexpr int kTextMouseBusyTitle = 918;
inline constexpr int kTextMouseBusy = 919;
// The runtime folder: "%s" is the folder, then the reason (921..924).
inline constexpr int kTextRuntimeFolderUnsafe = 920;
inline constexpr int kTextRuntimeFolderCannotMake = 921;
inline constexpr int kTextRuntimeFolderNotAFolder = 922;
inline constexpr int kTextRuntimeFolderNotOwned = 923;
inline constexpr int kTextRuntimeFolderOpenToOthers = 924;
inline constexpr int kTextOtherCopySilent = 925;
inline constexpr int kTextReadNotStored = 926;

// The settings page's own notices.
// Macro page: recording.
inline constexpr int kTextRecordingInWindowOnly = 970;
inline constexpr int kTextRecordingRuns = 971;
inline constexpr int kTextRecordingNotStored = 972;

inline constexpr int kTextLanguageFileUnusable = 1110;
inline constexpr int kTextNoMousePanel = 1111;
inline constexpr int kTextAutostartUnchanged = 1112;
inline constexpr int kTextKeptByProgram = 1113;  // "%s" is the setting's caption
inline constexpr int kTextNoneDesktopWide = 1114;
inline constexpr int kTextFactoryRestoreFailedTitle = 1115;
inline constexpr int kTextFactoryRestoreFailed = 1116;
// Battery notices; "%s" is the level in percent.
inline constexpr int kTextBatteryLowTitle = 1130;
inline constexpr int kTextBatteryLowBody = 1131;
inline constexpr int kTextBatteryEmptyTitle = 1132;
inline constexpr int kTextBatteryEmptyBody = 1133;
inline constexpr int kTextBatteryChargedTitle = 1134;
inline constexpr int kTextBatteryChargedBody = 1135;
// The tray icon's menu and tooltip, and the notice of a window closed to it.
inline constexpr int kTextTrayShowWindow = 1136;
inline constexpr int kTextTrayQuit = 1137;
inline constexpr int kTextTrayProfileMenu = 1138;
inline constexpr int kTextTrayStageMenu = 1139;
inline constexpr int kTextTrayProfile = 1140;  // "%s" is the profile's name
inline constexpr int kTextTrayStage = 1141;    // "%s": the stage's number, then its DPI
inline constexpr int kTextTrayKeptTitle = 1142;
inline constexpr int kTextTrayKept = 1143;
// An apply the mouse took only in part, asking to apply again; a factory
// restore the mouse did not take.
inline constexpr int kTextAppliedPartly = 1150;
inline constexpr int kTextFactoryRestoreNotSent = 1151;
// An event-list pause whose run the mouse gets shortened; "%s" is the
// milliseconds it waits.
inline constexpr int kTextPauseShortened = 1152;

// Names a screen reader says for controls without a caption of their own.
inline constexpr int kTextButtonFunction = 1500;  // "Button %s function"
inline constexpr int kTextProfile = 1501;
inline constexpr int kTextPages = 1502;
inline constexpr int kTextDpiLevel = 1503;
// The DPI step buttons, named as the button functions that do the same.
inline constexpr int kTextDpiUpName = 150;
inline constexpr int kTextDpiDownName = 151;

inline constexpr int kTextDefaultMacroName = 351;
inline constexpr int kTextCopySuffix = 31;

// Made with to_array: a deduced std::array of this many keys trips clang's
// limit on fold expressions.
inline constexpr auto kTextKeys = std::to_array<int>({
    // window frame: close, minimise, maximise tooltips
    5, 6, 7,
    // message box buttons: OK (one button), OK and Cancel (two)
    20, 23, 25,
    // keys page actions: read, apply, reset profile, import, export
    21, 22, 112, 113, 114,
    // macro page buttons and menus: import, export, delete, copy, insert
    26, 27, 30, 39, 405,
    // Ctrl+C, Ctrl+V, Ctrl+X shortcuts; 31 is also the suffix of a copied macro
    31, 32, 36,
    // device states and messages: none, cable, receiver, offline, Bluetooth,
    // Bluetooth can't be set up, no-device hint
    50, 51, 52, 53, 54, 56, 57,
    // tabs: home, keys, performance, macros, settings
    71, 72, 73, 74, 76,
    // button functions not offered in the lists
    90, 91, 126, 156,
    // keys page: heading, callout word, response-time label, dialog title
    101, 103, 111, 170,
    // mouse buttons and scrolling
    121, 122, 123, 124, 125, 127, 128,
    // DPI and device functions
    150, 151, 152, 153, 154, 155,
    // function categories: keyboard, macro, disabled, multimedia, shortcut
    160, 161, 162, 163, 164,
    // multimedia functions
    175, 176, 177, 178, 179, 180, 181, 182,
    // system shortcuts
    185, 186, 187, 188, 189, 190, 191, 192, 193, 194,
    // completion of apply (115, 210) and profile reset (112, 212); reset question
    115, 210, 212, 200, 201,
    // performance page: DPI stages ("Stage" before the number), report rate
    252, 253, 255, 256, 257, 258, 259, 260, 261,
    // lighting: area title and the seven modes
    500, 531, 532, 533, 534, 535, 536, 537,
    // lift-off, sensor options, wheel, e-sports
    560, 561, 573, 585, 586, 587, 600, 601, 602, 603, 605, 606, 607, 608,
    // sleep time: title, minutes and hour units ("1 %s")
    610, 611, 613,
    // settings page: pointer, wheel and double-click settings
    630, 631, 632, 633, 634, 635, 636, 637, 638, 639, 640, 641,
    // settings page: versions, start at login, language, factory settings
    650, 651, 652, 653, 654, 657, 658, 659,
    // settings page: titles and texts of questions and refusals, left-button lock
    576, 670, 671, 672, 675, 676,
    // macro page: headings, buttons, recording
    350, 351, 352, 353, 355, 357, 358, 359,
    // macro page: pause and play settings
    360, 361, 362, 363, 364, 365, 366, 367,
    // macro page: event list columns, editor labels and hints, limits
    368, 385, 386, 387, 388, 389, 390, 391, 392, 415,
    // event kinds: mouse, key, pause, pointer moves
    393, 394, 395, 406, 407, 408, 409,
    // insert menu: mouse pair, key pair, pause, pointer move
    396, 397, 398, 410,
    // event menu: to top, up, down, to bottom
    400, 401, 402, 403,
    // pointer-move directions: left, right, up, down
    411, 412, 413, 414,
    // default profile names
    800, 801, 811, 821, 831,
    // this program's own messages
    kTextApplyFailedTitle, kTextApplyFailed, kTextResetFailed, kTextDatabaseMovedAside,
    kTextMacrosTooLarge, kTextDeviceNotAccessible,
    // battery, offline hint, unapplied changes, help of options without one
    kTextBatteryLevel, kTextBatteryCharging, kTextBatteryUnknown, kTextMouseNotAnswering,
    kTextUnappliedChanges, kTextAngleSnappingHelp, kTextRippleControlHelp, kTextMotionSyncHelp,
    kTextLinkHelp, kTextBatteryHelp,
    // profile and macro files
    kTextFileUnreadable, kTextNotAProfileFile, kTextNotAMacroFile, kTextFileBadValue, kTextFileNotStored,
    kTextFileNotWritten, kTextMacroGone,
    // keys page and assignment dialog
    kTextEmoji, kTextPressAKey, kTextCaptureInWindowOnly, kTextNoMacroYet,
    // macro page: recording
    kTextRecordingInWindowOnly, kTextRecordingRuns, kTextRecordingNotStored,
    kTextDatabaseTitle, kTextDatabaseUnusable, kTextDatabaseReadOnly, kTextChangeNotStored,
    kTextDatabaseFolderBlocked, kTextDatabaseIsFolder, kTextDatabaseNoAccess, kTextDatabaseBusy,
    kTextDatabaseUnreadable, kTextDescriptorMissing, kTextDescriptorDamaged, kTextLanguageFileFallback,
    kTextMouseBusyTitle, kTextMouseBusy, kTextRuntimeFolderUnsafe, kTextRuntimeFolderCannotMake,
    kTextRuntimeFolderNotAFolder, kTextRuntimeFolderNotOwned, kTextRuntimeFolderOpenToOthers,
    kTextOtherCopySilent, kTextReadNotStored,
    // settings page: language file, mouse panel, autostart, program-only
    // settings, factory restore failure
    kTextLanguageFileUnusable, kTextNoMousePanel, kTextAutostartUnchanged, kTextKeptByProgram,
    kTextNoneDesktopWide, kTextFactoryRestoreFailedTitle, kTextFactoryRestoreFailed,
    // battery notices, tray icon
    kTextBatteryLowTitle, kTextBatteryLowBody, kTextBatteryEmptyTitle, kTextBatteryEmptyBody,
    kTextBatteryChargedTitle, kTextBatteryChargedBody, kTextTrayShowWindow, kTextTrayQuit, kTextTrayProfileMenu,
    kTextTrayStageMenu, kTextTrayProfile, kTextTrayStage, kTextTrayKeptTitle, kTextTrayKept,
    // a mouse updated only in part
    kTextAppliedPartly, kTextFactoryRestoreNotSent, kTextPauseShortened,
    // names for screen readers
    kTextButtonFunction, kTextProfile, kTextPages, kTextDpiLevel,
});
