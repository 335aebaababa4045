// The worker's task codes and the window messages the program posts to its
// main window. Only these codes are ever queued.
#pragma once

enum TaskCode : int {
    kTaskInitialRead = 1,
    kTaskArrival = 2,
    kTaskRemoval = 3,
    kTaskProfileChanged = 5,
    kTaskApply = 6,
    // The Read the user asked for (after the window's question, when the
    // store holds changes the mouse has not received): the mouse's values
    // replace them.
    kTaskReadDevice = 7,
    kTaskLighting = 9,
    kTaskDpiStage = 10,
    kTaskResetProfile = 15,
    kTaskFactoryDefaults = 16,
};

// Window messages of the main window.
constexpr unsigned kWmProfileFile = 1705;
// wParam of kWmProfileFile; an export's lParam is the profile.
constexpr unsigned kProfileFileImport = 1;
constexpr unsigned kProfileFileExport = 2;
constexpr unsigned kWmMacroListMenu = 1709;
constexpr unsigned kWmMacroInsertMenu = 1710;
constexpr unsigned kWmRecordListMenu = 1711;
constexpr unsigned kWmApplyLanguage = 2022;
