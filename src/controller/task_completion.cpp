#include "controller/task_completion.h"

#include "text/text_keys.h"
#include "worker/task_codes.h"

namespace {

// Whether the user hears of the task at all: the tasks they wait for, and
// a restore the store already took but the mouse may not have.
bool Told(int code, TaskResult result)
{
    switch (code) {
    case kTaskApply:
    case kTaskResetProfile:
        return result != TaskResult::Dropped;
    case kTaskReadDevice:
        // A read the user asked for says only why it did not happen.
        return result == TaskResult::MouseBusy || result == TaskResult::DatabaseUnusable
            || result == TaskResult::DatabaseBusy;
    case kTaskInitialRead:
    case kTaskArrival:
        // Read without a word, unless what was read could not be stored: it
        // is tried again once the lock is gone.
        return result == TaskResult::DatabaseBusy;
    case kTaskFactoryDefaults:
        // Done or not, a restore ends with a word: it changed everything.
        return true;
    default:
        return false;
    }
}

Completion Message(int title, int text)
{
    return {Say::Message, title, text};
}

Completion Said(int code, TaskResult result, bool mouse_offline)
{
    if (result == TaskResult::MouseBusy)
        return Message(kTextMouseBusyTitle, kTextMouseBusy);
    if (result == TaskResult::DatabaseUnusable)
        return {Say::DatabaseProblem, kTextDatabaseTitle, code == kTaskReadDevice ? kTextReadNotStored : 0};
    if (result == TaskResult::DatabaseBusy)
        return {Say::DatabaseProblem, kTextDatabaseTitle,
                code == kTaskReadDevice ? kTextReadLocked : kTextStartupReadLocked};
    if (code == kTaskFactoryDefaults && result == TaskResult::Succeeded)
        return Message(kTextFactoryRestoredTitle, kTextFactoryRestored);
    if (code == kTaskFactoryDefaults)
        return Message(kTextFactoryRestoreFailedTitle, kTextFactoryRestoreNotSent);
    const bool apply = code == kTaskApply;
    if (apply && result == TaskResult::PartlyApplied)
        // The next apply sends the macros and the buttons together again.
        return {Say::Question, kTextApplyFailedTitle, kTextAppliedPartly};
    if (result == TaskResult::Succeeded)
        return apply ? Message(kTextAppliedTitle, kTextApplied) : Message(kTextResetProfile, kTextResetDone);
    if (result == TaskResult::MacrosTooLarge)
        return Message(kTextApplyFailedTitle, kTextMacrosTooLarge);
    if (mouse_offline)
        return Message(kTextApplyFailedTitle, apply ? kTextApplyMouseOffline : kTextResetMouseOffline);
    return Message(kTextApplyFailedTitle, apply ? kTextApplyFailed : kTextResetFailed);
}

}  // namespace

Completion CompletionOf(int code, TaskResult result, bool mouse_offline)
{
    return Told(code, result) ? Said(code, result, mouse_offline) : Completion{};
}
