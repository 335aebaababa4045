// What each finished task tells the user: the table the window reads, row
// by row.
#include "controller/task_completion.h"
#include "text/text_keys.h"
#include "worker/task_codes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using R = TaskResult;

// Checks the table that turns a finished task's code and result into what the window does: say
// nothing, show a message, ask a question or report a database problem, with the title and text
// keys it uses. Each row of kCases names one pair and the Say, title and text that CompletionOf
// must give, with zero meaning no key. A second test passes true as a third argument and checks
// which failures switch to the offline texts. A third walks every task code against every result
// and checks that any message uses keys from kTextKeys.
struct Case {
    const char* name;
    int code;
    TaskResult result;
    Say say;
    int title;
    int text;
};

// One row per task and result. A pair that is not listed here is covered only by the sweep in
// EveryMessageUsesListedTexts. Rows with Say::Nothing carry zero for both keys. The
// DatabaseProblem rows of apply, reset and restore carry a zero text, while the two kinds of read
// name a text of their own.
const Case kCases[] = {
    {"apply done", kTaskApply, R::Succeeded, Say::Message, kTextAppliedTitle, kTextApplied},
    {"apply failed", kTaskApply, R::Failed, Say::Message, kTextApplyFailedTitle, kTextApplyFailed},
    {"apply without a mouse", kTaskApply, R::Dropped, Say::Nothing, 0, 0},
    {"apply of too many macros", kTaskApply, R::MacrosTooLarge, Say::Message, kTextApplyFailedTitle,
     kTextMacrosTooLarge},
    {"apply on a busy mouse", kTaskApply, R::MouseBusy, Say::Message, kTextMouseBusyTitle, kTextMouseBusy},
    {"apply without a database", kTaskApply, R::DatabaseUnusable, Say::DatabaseProblem, kTextDatabaseTitle, 0},
    {"apply taken in part", kTaskApply, R::PartlyApplied, Say::Question, kTextApplyFailedTitle, kTextAppliedPartly},
    {"reset done", kTaskResetProfile, R::Succeeded, Say::Message, kTextResetProfile, kTextResetDone},
    {"reset failed", kTaskResetProfile, R::Failed, Say::Message, kTextApplyFailedTitle, kTextResetFailed},
    {"reset without a mouse", kTaskResetProfile, R::Dropped, Say::Nothing, 0, 0},
    {"reset on a busy mouse", kTaskResetProfile, R::MouseBusy, Say::Message, kTextMouseBusyTitle, kTextMouseBusy},
    {"reset without a database", kTaskResetProfile, R::DatabaseUnusable, Say::DatabaseProblem, kTextDatabaseTitle, 0},
    {"read done", kTaskReadDevice, R::Succeeded, Say::Nothing, 0, 0},
    {"read failed", kTaskReadDevice, R::Failed, Say::Nothing, 0, 0},
    {"read without a mouse", kTaskReadDevice, R::Dropped, Say::Nothing, 0, 0},
    {"read on a busy mouse", kTaskReadDevice, R::MouseBusy, Say::Message, kTextMouseBusyTitle, kTextMouseBusy},
    {"read kept out by the database's lock", kTaskReadDevice, R::DatabaseBusy, Say::DatabaseProblem,
     kTextDatabaseTitle, kTextReadLocked},
    {"read not kept", kTaskReadDevice, R::DatabaseUnusable, Say::DatabaseProblem, kTextDatabaseTitle,
     kTextReadNotStored},
    {"restore done", kTaskFactoryDefaults, R::Succeeded, Say::Message, kTextFactoryRestoredTitle,
     kTextFactoryRestored},
    {"restore failed", kTaskFactoryDefaults, R::Failed, Say::Message, kTextFactoryRestoreFailedTitle,
     kTextFactoryRestoreNotSent},
    {"restore without a mouse", kTaskFactoryDefaults, R::Dropped, Say::Message, kTextFactoryRestoreFailedTitle,
     kTextFactoryRestoreNotSent},
    {"restore on a busy mouse", kTaskFactoryDefaults, R::MouseBusy, Say::Message, kTextMouseBusyTitle,
     kTextMouseBusy},
    {"restore without a database", kTaskFactoryDefaults, R::DatabaseUnusable, Say::DatabaseProblem,
     kTextDatabaseTitle, 0},
    {"first read done", kTaskInitialRead, R::Succeeded, Say::Nothing, 0, 0},
    {"first read failed", kTaskInitialRead, R::Failed, Say::Nothing, 0, 0},
    {"first read on a busy mouse", kTaskInitialRead, R::MouseBusy, Say::Nothing, 0, 0},
    {"first read kept out by the database's lock", kTaskInitialRead, R::DatabaseBusy, Say::DatabaseProblem,
     kTextDatabaseTitle, kTextStartupReadLocked},
    {"arrival read kept out by the database's lock", kTaskArrival, R::DatabaseBusy, Say::DatabaseProblem,
     kTextDatabaseTitle, kTextStartupReadLocked},
    {"arrival read", kTaskArrival, R::Succeeded, Say::Nothing, 0, 0},
    {"removal read", kTaskRemoval, R::Succeeded, Say::Nothing, 0, 0},
    {"removal without a mouse", kTaskRemoval, R::Dropped, Say::Nothing, 0, 0},
    {"lighting sent", kTaskLighting, R::Succeeded, Say::Nothing, 0, 0},
    {"lighting not sent", kTaskLighting, R::Failed, Say::Nothing, 0, 0},
    {"lighting without a mouse", kTaskLighting, R::Dropped, Say::Nothing, 0, 0},
    {"stage not sent", kTaskDpiStage, R::Failed, Say::Nothing, 0, 0},
    {"profile loaded", kTaskProfileChanged, R::Succeeded, Say::Nothing, 0, 0},
};

TEST(TaskCompletion, EveryRowTellsWhatItShould)
{
    for (const Case& c : kCases) {
        // Tags any failure in this iteration with the row's name, so a failing row is found by its
        // words and not by its index.
        SCOPED_TRACE(c.name);
        // The two-argument form, without the offline flag that the next test passes.
        const Completion completion = CompletionOf(c.code, c.result);
        EXPECT_EQ(completion.say, c.say);
        EXPECT_EQ(completion.title, c.title);
        EXPECT_EQ(completion.text, c.text);
    }
}

// With the third argument true, only a Failed apply or reset changes to the offline keys. A
// restore failure and the other apply results keep the texts the table gives them, and every case
// still shows a message.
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
        // The trace prints the task code and the result's underlying integer.
        SCOPED_TRACE(testing::Message() << c.code << " " << static_cast<int>(c.result));
        const Completion completion = CompletionOf(c.code, c.result, true);
        EXPECT_EQ(completion.say, Say::Message);
        EXPECT_EQ(completion.text, c.text);
    }
}

// Whatever the task and its end, a message has a title and text the
// language files hold.
TEST(TaskCompletion, EveryMessageUsesListedTexts)
{
    // Ten task codes times eight results gives 80 pairs. This includes pairs kCases never lists,
    // such as a lighting task ending with MacrosTooLarge.
    const int codes[] = {kTaskInitialRead, kTaskArrival,  kTaskRemoval,      kTaskProfileChanged,  kTaskApply,
                         kTaskReadDevice,  kTaskLighting, kTaskDpiStage, kTaskResetProfile, kTaskFactoryDefaults};
    const TaskResult results[] = {R::Succeeded, R::Failed,           R::Dropped,      R::MacrosTooLarge,
                                  R::MouseBusy, R::DatabaseUnusable, R::PartlyApplied, R::DatabaseBusy};
    // True when key appears anywhere in kTextKeys, found by a plain linear search.
    auto listed = [](int key) { return std::find(kTextKeys.begin(), kTextKeys.end(), key) != kTextKeys.end(); };
    for (const int code : codes) {
        for (const TaskResult result : results) {
            SCOPED_TRACE(testing::Message() << "task " << code << ", result " << static_cast<int>(result));
            const Completion completion = CompletionOf(code, result);
            // Silent outcomes carry zero keys, which no listed key is expected to match, so they
            // are skipped.
            if (completion.say == Say::Nothing)
                continue;
            EXPECT_TRUE(listed(completion.title));
            // A database problem may leave its text at zero and name only a title. Every other
            // kind, and any database problem with a nonzero text, must use a listed text key.
            const bool text_named = completion.say != Say::DatabaseProblem || completion.text != 0;
            EXPECT_TRUE(!text_named || listed(completion.text));
            // Only an apply is offered again.
            EXPECT_TRUE(completion.say != Say::Question || code == kTaskApply);
        }
    }
}

}  // namespace
