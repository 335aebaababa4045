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
inline constexpr int kTextDatabaseWriteProtected = 1720;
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
// The emoji choice of the assignment dialog on a desktop that does not let
// programs type.
inline constexpr int kTextDesktopCannotType = 1600;

// Starting without a display; the action bar's and the locked button's help.
inline constexpr int kTextNoDisplay = 1300;
inline constexpr int kTextReadHelp = 1301;
inline constexpr int kTextResetHelp = 1302;
inline constexpr int kTextImportHelp = 1303;
inline constexpr int kTextExportHelp = 1304;
inline constexpr int kTextApplyHelp = 1305;
inline constexpr int kTextLeftButtonLockedHelp = 1306;
// Where an export went; "%s" is the file.
inline constexpr int kTextProfileSavedTo = 1307;
inline constexpr int kTextMacroSavedTo = 1308;
// A factory restore the mouse took, and what it reset.
inline constexpr int kTextFactoryRestoredTitle = 1309;
inline constexpr int kTextFactoryRestored = 1310;
// An apply or reset that failed because the receiver's mouse does not answer.
inline constexpr int kTextApplyMouseOffline = 1311;
inline constexpr int kTextResetMouseOffline = 1312;
// The frame: close tooltip, device states, the home page's hint and versions.
inline constexpr int kTextClose = 5;
inline constexpr int kTextStateNoDevice = 50;
inline constexpr int kTextStateCable = 51;
inline constexpr int kTextStateReceiver = 52;
inline constexpr int kTextStateOffline = 53;
inline constexpr int kTextStateBluetooth = 54;
inline constexpr int kTextNoDeviceHint = 57;
inline constexpr int kTextMouseFirmware = 651;
inline constexpr int kTextReceiverFirmware = 652;
// Message box buttons: the one of a notice, and those of a question.
inline constexpr int kTextOk = 20;
inline constexpr int kTextYes = 23;
inline constexpr int kTextCancel = 25;
// Keys page and its assignment dialog.
inline constexpr int kTextKeysHeading = 101;
inline constexpr int kTextKeysButton = 103;  // "Button" before its number
inline constexpr int kTextResponseTime = 111;
inline constexpr int kTextAssignDialog = 170;
inline constexpr int kTextApply = 22;
// Profile and macro files: the words of the buttons, also the titles of their messages.
inline constexpr int kTextProfileImport = 113;
inline constexpr int kTextProfileExport = 114;
inline constexpr int kTextMacroImport = 26;
inline constexpr int kTextMacroExport = 27;
// Performance page: stages, resets and their questions (titled by the
// button), sleep units, the first of the lighting modes.
inline constexpr int kTextDpiReset = 253;
inline constexpr int kTextRateReset = 257;
inline constexpr int kTextDpiResetQuestion = 258;
inline constexpr int kTextRateResetQuestion = 259;
inline constexpr int kTextDpi = 260;
inline constexpr int kTextStage = 261;
inline constexpr int kTextMinutes = 611;
inline constexpr int kTextHour = 613;
inline constexpr int kTextFirstLightMode = 531;
inline constexpr int kTextLightModeCount = 7;
// Macro page: captions and limits, recording, the event menu's actions.
inline constexpr int kTextDeleteMacro = 30;
inline constexpr int kTextMacroCaption = 353;
inline constexpr int kTextRecord = 358;
inline constexpr int kTextStop = 359;
inline constexpr int kTextEventCaption = 368;
inline constexpr int kTextMacroPressKey = 385;
inline constexpr int kTextEventLimit = 386;
inline constexpr int kTextSelectMacroFirst = 387;
inline constexpr int kTextCopyMacro = 405;
inline constexpr int kTextInsertMousePair = 396;
inline constexpr int kTextInsertKeyPair = 397;
inline constexpr int kTextInsertPause = 398;
inline constexpr int kTextInsertPointerMove = 410;
// The event menu: to top, up, down, to bottom.
inline constexpr int kTextEventMenuFirst = 400;
inline constexpr int kTextEventMenuCount = 4;
inline constexpr int kTextMacroLimit = 415;
// Settings page: notices, left-button lock, factory restore, the desktop's help.
inline constexpr int kTextSettingsNotice = 576;
inline constexpr int kTextDesktopHelpBottom = 639;
inline constexpr int kTextDesktopHelpTop = 640;
inline constexpr int kTextFactoryRestoreTitle = 670;
inline constexpr int kTextFactoryRestoreQuestion = 671;
inline constexpr int kTextUnlockQuestion = 675;
inline constexpr int kTextLockTitle = 676;

// The window's completion messages, its reset question and its Bluetooth line.
inline constexpr int kTextAppliedTitle = 115;
inline constexpr int kTextApplied = 210;
inline constexpr int kTextResetProfile = 112;  // the button; also the title of its completion
inline constexpr int kTextResetDoneTitle = kTextResetProfile;
inline constexpr int kTextResetDone = 212;
inline constexpr int kTextResetQuestion = 200;
inline constexpr int kTextResetTitle = 201;
inline constexpr int kTextBluetoothMessage = 56;
// Why the database cannot be used: its disk is full.
inline constexpr int kTextDatabaseDiskFull = 1250;

// Names a screen reader says for controls without a caption of their own.
inline constexpr int kTextButtonFunction = 1500;  // "Button %s function"
inline constexpr int kTextProfile = 1501;
inline constexpr int kTextPages = 1502;
inline constexpr int kTextDpiLevel = 1503;
// The DPI step buttons, named as the button functions that do the same.
inline constexpr int kTextDpiUpName = 150;
inline constexpr int kTextDpiDownName = 151;
// The pointer speed slider, named apart from its "Slow" and "Fast" ends.
inline constexpr int kTextPointerSpeed = 1510;

inline constexpr int kTextDefaultMacroName = 351;
inline constexpr int kTextCopySuffix = 31;

// Each language file's name of its own language ("Deutsch", "简体中文"), by
// which the settings page offers it.
inline constexpr int kTextLanguageName = 1650;
// Macro page: a macro with no room left to record into; the question before
// deleting a macro with events ("%s": its name) or one that buttons play
// ("%s": its name, then the buttons); one such button ("%s": its number, then
// its profile's).
inline constexpr int kTextMacroFull = 1400;
inline constexpr int kTextDeleteMacroTitle = 1401;
inline constexpr int kTextDeleteMacroWithEvents = 1402;
inline constexpr int kTextDeleteMacroPlayed = 1403;
inline constexpr int kTextButtonInProfile = 1404;
// The meanings shown beside the emoji codes: emoji n has key
// kTextEmojiMeaningFirst + n - 1.
inline constexpr int kTextEmojiMeaningFirst = 14001;

// Made with to_array: a deduced std::array of this many keys trips clang's
// limit on fold expressions.
inline constexpr auto kTextKeys = std::to_array<int>({
    // window frame: close, minimise, maximise tooltips
    kTextClose, 6, 7,
    // message box buttons: OK (one button), OK and Cancel (two)
    kTextOk, kTextYes, kTextCancel,
    // keys page actions: read, apply, reset profile, import, export
    21, kTextApply, kTextResetProfile, kTextProfileImport, kTextProfileExport,
    // macro page buttons and menus: import, export, delete, copy, insert
    kTextMacroImport, kTextMacroExport, kTextDeleteMacro, 39, kTextCopyMacro,
    // Ctrl+C, Ctrl+V, Ctrl+X shortcuts; 31 is also the suffix of a copied macro
    31, 32, 36,
    // device states and messages: none, cable, receiver, offline, Bluetooth,
    // Bluetooth can't be set up, no-device hint
    kTextStateNoDevice, kTextStateCable, kTextStateReceiver, kTextStateOffline, kTextStateBluetooth,
    kTextBluetoothMessage, kTextNoDeviceHint,
    // tabs: home, keys, performance, macros, settings
    71, 72, 73, 74, 76,
    // button functions not offered in the lists
    90, 91, 126, 156,
    // keys page: heading, callout word, response-time label, dialog title
    kTextKeysHeading, kTextKeysButton, kTextResponseTime, kTextAssignDialog,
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
    // completion of apply and profile reset (its title is the button's word); reset question
    kTextAppliedTitle, kTextApplied, kTextResetDone, kTextResetQuestion, kTextResetTitle,
    // performance page: DPI stages ("Stage" before the number), report rate
    252, kTextDpiReset, 255, 256, kTextRateReset, kTextDpiResetQuestion, kTextRateResetQuestion, kTextDpi,
    kTextStage,
    // lighting: area title and the seven modes (kTextFirstLightMode on)
    500, kTextFirstLightMode, kTextFirstLightMode + 1, kTextFirstLightMode + 2, kTextFirstLightMode + 3,
    kTextFirstLightMode + 4, kTextFirstLightMode + 5, kTextFirstLightMode + 6,
    // lift-off, sensor options, wheel, e-sports
    560, 561, 573, 585, 586, 587, 600, 601, 602, 603, 605, 606, 607, 608,
    // sleep time: title, minutes and hour units ("1 %s")
    610, kTextMinutes, kTextHour,
    // settings page: pointer, wheel and double-click settings
    630, 631, 632, 633, 634, 635, 636, 637, 638, kTextDesktopHelpBottom, kTextDesktopHelpTop, 641,
    // settings page: versions, start at login, language, factory settings
    650, kTextMouseFirmware, kTextReceiverFirmware, 653, 654, 657, 658, 659,
    // settings page: titles and texts of questions and refusals, left-button lock
    kTextSettingsNotice, kTextFactoryRestoreTitle, kTextFactoryRestoreQuestion, 672, kTextUnlockQuestion,
    kTextLockTitle,
    // macro page: headings, buttons, recording
    350, 351, 352, kTextMacroCaption, 355, 357, kTextRecord, kTextStop,
    // macro page: pause and play settings
    360, 361, 362, 363, 364, 365, 366, 367,
    // macro page: event list columns, editor labels and hints, limits
    kTextEventCaption, kTextMacroPressKey, kTextEventLimit, kTextSelectMacroFirst, 388, 389, 390, 391, 392,
    kTextMacroLimit,
    // event kinds: mouse, key, pause, pointer moves
    393, 394, 395, 406, 407, 408, 409,
    // insert menu: mouse pair, key pair, pause, pointer move
    kTextInsertMousePair, kTextInsertKeyPair, kTextInsertPause, kTextInsertPointerMove,
    // event menu: to top, up, down, to bottom (kTextEventMenuCount from kTextEventMenuFirst)
    kTextEventMenuFirst, kTextEventMenuFirst + 1, kTextEventMenuFirst + 2, kTextEventMenuFirst + 3,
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
    // no display; help of the action bar and the locked button
    kTextNoDisplay, kTextReadHelp, kTextResetHelp, kTextImportHelp, kTextExportHelp, kTextApplyHelp,
    kTextLeftButtonLockedHelp, kTextProfileSavedTo, kTextMacroSavedTo, kTextFactoryRestoredTitle,
    kTextFactoryRestored, kTextApplyMouseOffline, kTextResetMouseOffline,
    // the language's own name
    kTextLanguageName,
    // the database's reason when it is write-protected
    kTextDatabaseWriteProtected,
    // macro page: a full macro, deleting a used macro
    kTextMacroFull, kTextDeleteMacroTitle, kTextDeleteMacroWithEvents, kTextDeleteMacroPlayed,
    kTextButtonInProfile,
    // emoji meanings, emoji 1 to 109
    14001, 14002, 14003, 14004, 14005, 14006, 14007, 14008, 14009, 14010,
    14011, 14012, 14013, 14014, 14015, 14016, 14017, 14018, 14019, 14020,
    14021, 14022, 14023, 14024, 14025, 14026, 14027, 14028, 14029, 14030,
    14031, 14032, 14033, 14034, 14035, 14036, 14037, 14038, 14039, 14040,
    14041, 14042, 14043, 14044, 14045, 14046, 14047, 14048, 14049, 14050,
    14051, 14052, 14053, 14054, 14055, 14056, 14057, 14058, 14059, 14060,
    14061, 14062, 14063, 14064, 14065, 14066, 14067, 14068, 14069, 14070,
    14071, 14072, 14073, 14074, 14075, 14076, 14077, 14078, 14079, 14080,
    14081, 14082, 14083, 14084, 14085, 14086, 14087, 14088, 14089, 14090,
    14091, 14092, 14093, 14094, 14095, 14096, 14097, 14098, 14099, 14100,
    14101, 14102, 14103, 14104, 14105, 14106, 14107, 14108, 14109,
    // typing emoji
    kTextDesktopCannotType,
    // the database's disk is full
    kTextDatabaseDiskFull,
    // names for screen readers
    kTextButtonFunction, kTextProfile, kTextPages, kTextDpiLevel,
    kTextPointerSpeed,
});
