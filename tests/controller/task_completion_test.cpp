// What each finished task tells the user and leaves of the unapplied changes:
// the table the window reads, row by row.
#include "controller/task_completion.h"
#include "text/text_keys.h"
#include "worker/task_codes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using R = TaskResult;
using U = Unapplied;

struct Case {
    const char* name;
    int code;
    TaskResult result;
    Say say;
    int title;
    int text;
    Unapplied unapplied;
};

const Case kCases[] = {
    {"apply done", kTaskApply, R::Succeeded, Say::Message, kTextAppliedTitle, kTextApplied, U::Clear},
    {"apply failed", kTaskApply, R::Failed, Say::Message, kTextApplyFailedTitle, kTextApplyFailed, U::Keep},
    {"apply without a mouse", kTaskApply, R::Dropped, Say::Nothing, 0, 0, U::Keep},
    {"apply of too many macros", kTaskApply, R::MacrosTooLarge, Say::Message, kTextApplyFailedTitle,
     kTextMacrosTooLarge, U::Keep},
    {"apply on a busy mouse", kTaskApply, R::MouseBusy, Say::Message, kTextMouseBusyTitle, kTextMouseBusy, U::Keep},
    {"apply without a database", kTaskApply, R::DatabaseUnusable, Say::DatabaseProblem, kTextDatabaseTitle, 0,
     U::Keep},
    {"apply taken in part", kTaskApply, R::PartlyApplied, Say::Question, kTextApplyFailedTitle, kTextAppliedPartly,
     U::Mark},
    {"reset done", kTaskResetProfile, R::Succeeded, Say::Message, kTextResetProfile, kTextResetDone, U::Clear},
    {"reset failed", kTaskResetProfile, R::Failed, Say::Message, kTextApplyFailedTitle, kTextResetFailed, U::Mark},
    {"reset without a mouse", kTaskResetProfile, R::Dropped, Say::Nothing, 0, 0, U::Mark},
    {"reset on a busy mouse", kTaskResetProfile, R::MouseBusy, Say::Message, kTextMouseBusyTitle, kTextMouseBusy,
     U::Mark},
    {"reset without a database", kTaskResetProfile, R::DatabaseUnusable, Say::DatabaseProblem, kTextDatabaseTitle, 0,
     U::Mark},
    {"read done", kTaskReadDevice, R::Succeeded, Say::Nothing, 0, 0, U::Clear},
    {"read failed", kTaskReadDevice, R::Failed, Say::Nothing, 0, 0, U::Keep},
    {"read without a mouse", kTaskReadDevice, R::Dropped, Say::Nothing, 0, 0, U::Keep},
    {"read on a busy mouse", kTaskReadDevice, R::MouseBusy, Say::Message, kTextMouseBusyTitle, kTextMouseBusy,
     U::Keep},
    {"read not kept", kTaskReadDevice, R::DatabaseUnusable, Say::DatabaseProblem, kTextDatabaseTitle,
     kTextReadNotStored, U::Keep},
    {"restore done", kTaskFactoryDefaults, R::Succeeded, Say::Message, kTextFactoryRestoredTitle,
     kTextFactoryRestored, U::Clear},
    {"restore failed", kTaskFactoryDefaults, R::Failed, Say::Message, kTextFactoryRestoreFailedTitle,
     kTextFactoryRestoreNotSent, U::Mark},
    {"restore without a mouse", kTaskFactoryDefaults, R::Dropped, Say::Message, kTextFactoryRestoreFailedTitle,
     kTextFactoryRestoreNotSent, U::Mark},
    {"restore on a busy mouse", kTaskFactoryDefaults, R::MouseBusy, Say::Message, kTextMouseBusyTitle,
     kTextMouseBusy, U::Mark},
    {"restore without a database", kTaskFactoryDefaults, R::DatabaseUnusable, Say::DatabaseProblem,
     kTextDatabaseTitle, 0, U::Mark},
    {"first read done", kTaskInitialRead, R::Succeeded, Say::Nothing, 0, 0, U::Clear},
    {"first read failed", kTaskInitialRead, R::Failed, Say::Nothing, 0, 0, U::Keep},
    {"first read on a busy mouse", kTaskInitialRead, R::MouseBusy, Say::Nothing, 0, 0, U::Keep},
    {"arrival read", kTaskArrival, R::Succeeded, Say::Nothing, 0, 0, U::Clear},
    {"removal read", kTaskRemoval, R::Succeeded, Say::Nothing, 0, 0, U::Clear},
    {"removal without a mouse", kTaskRemoval, R::Dropped, Say::Nothing, 0, 0, U::Keep},
    {"lighting sent", kTaskLighting, R::Succeeded, Say::Nothing, 0, 0, U::Keep},
    {"lighting not sent", kTaskLighting, R::Failed, Say::Nothing, 0, 0, U::Mark},
    {"lighting without a mouse", kTaskLighting, R::Dropped, Say::Nothing, 0, 0, U::Keep},
    {"stage not sent", kTaskDpiStage, R::Failed, Say::Nothing, 0, 0, U::Keep},
    {"profile loaded", kTaskProfileChanged, R::Succeeded, Say::Nothing, 0, 0, U::Keep},
};

TEST(TaskCompletion, EveryRowTellsWhatItShould)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const Completion completion = CompletionOf(c.code, c.result);
        EXPECT_EQ(completion.say, c.say);
        EXPECT_EQ(completion.title, c.title);
        EXPECT_EQ(completion.text, c.text);
        EXPECT_EQ(completion.unapplied, c.unapplied);
    }
}

TEST(TaskCompletion, AFailureOfASilentMouseBehindItsReceiverAsksForNoRetry)
{
    struct Offline {
        int code;
        TaskResult result;
        int text;
    };
    const Offline cases[] = {
        {kTaskApply, R::Failed, kTextApplyMouseOffline},
        {kTaskResetProfile, R::Failed, kTextResetMouseOffline},
        // What the mouse's link does not explain is said as before.
        {kTaskApply, R::MacrosTooLarge, kTextMacrosTooLarge},
        {kTaskApply, R::MouseBusy, kTextMouseBusy},
        {kTaskFactoryDefaults, R::Failed, kTextFactoryRestoreNotSent},
    };
    for (const Offline& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " " << static_cast<int>(c.result));
        const Completion completion = CompletionOf(c.code, c.result, true);
        EXPECT_EQ(completion.say, Say::Message);
        EXPECT_EQ(completion.text, c.text);
        EXPECT_EQ(completion.unapplied, CompletionOf(c.code, c.result).unapplied);
    }
}

// Whatever the task and its end, a message has a title and text the
// language files hold.
TEST(TaskCompletion, EveryMessageUsesListedTexts)
{
    const int codes[] = {kTaskInitialRead, kTaskArrival,  kTaskRemoval,      kTaskProfileChanged,  kTaskApply,
                         kTaskReadDevice,  kTaskLighting, kTaskDpiStage, kTaskResetProfile, kTaskFactoryDefaults};
    const TaskResult results[] = {R::Succeeded, R::Failed,           R::Dropped,      R::MacrosTooLarge,
                                  R::MouseBusy, R::DatabaseUnusable, R::PartlyApplied};
    auto listed = [](int key) { return std::find(kTextKeys.begin(), kTextKeys.end(), key) != kTextKeys.end(); };
    for (const int code : codes) {
        for (const TaskResult result : results) {
            SCOPED_TRACE(testing::Message() << "task " << code << ", result " << static_cast<int>(result));
            const Completion completion = CompletionOf(code, result);
            if (completion.say == Say::Nothing)
                continue;
            EXPECT_TRUE(listed(completion.title));
            const bool text_named = completion.say != Say::DatabaseProblem || completion.text != 0;
            EXPECT_TRUE(!text_named || listed(completion.text));
            // Only an apply is offered again.
            EXPECT_TRUE(completion.say != Say::Question || code == kTaskApply);
        }
    }
}

}  // namespace
