#include "app/unapplied_question.h"

#include "controller/device_controller.h"
#include "pages/home_page.h"
#include "pages/message_box.h"
#include "platform/text.h"
#include "store/settings_store.h"
#include "text/lan_text.h"
#include "text/text_keys.h"
#include "worker/task_codes.h"

#include <algorithm>

Discarding DiscardingFor(Leaving leaving)
{
    switch (leaving) {
    case Leaving::Close:
    case Leaving::Quit:
        // The next start reads the mouse: no need to wait for it now.
        return Discarding::ForgetMarks;
    case Leaving::SwitchProfile:
        // Coming back to the profile shows what the mouse holds.
        return Discarding::TakeMouseValues;
    case Leaving::Read:
    case Leaving::FactoryRestore:
        return Discarding::Nothing;
    }
    return Discarding::Nothing;
}

UnappliedQuestion::UnappliedQuestion(DeviceController& controller, ORMUI::MWindow& window,
                                     std::function<TaskResult(int code)> run_with_wait)
    : controller_(controller), window_(window), run_with_wait_(std::move(run_with_wait))
{
}

bool UnappliedQuestion::MayGoOn(Leaving leaving)
{
    // A profile switch leaves only the current profile; the others overwrite
    // or leave every profile.
    const std::vector<int> profiles = controller_.UnappliedProfiles(leaving == Leaving::SwitchProfile);
    if (profiles.empty())
        return true;
    return Ask(kTextUnappliedQuestion, profiles, DiscardingFor(leaving));
}

void UnappliedQuestion::AskAboutKept(const std::vector<int>& profiles)
{
    // Only what is still marked: an apply or a read may have come between.
    const std::vector<int> marked = controller_.UnappliedProfiles(false);
    std::vector<int> kept;
    std::copy_if(profiles.begin(), profiles.end(), std::back_inserter(kept), [&](int profile) {
        return std::find(marked.begin(), marked.end(), profile) != marked.end();
    });
    if (!kept.empty())
        static_cast<void>(Ask(kTextUnappliedKeptQuestion, kept, Discarding::TakeMouseValues));
}

bool UnappliedQuestion::Ask(int question, const std::vector<int>& profiles, Discarding discarding)
{
    const std::string text = FormatText(LanText(question), {ProfileNames(profiles)});
    switch (ORMUI::AskChoice(text, &window_, LanText(kTextUnappliedTitle), LanText(kTextApplyNow),
                             LanText(kTextDiscard))) {
    case ORMUI::Choice::First:
        // When the mouse did not take them, the apply's message says why,
        // and the changes stay where they are.
        return run_with_wait_(kTaskApply) == TaskResult::Succeeded;
    case ORMUI::Choice::Second:
        break;
    case ORMUI::Choice::Cancel:
        return false;
    }
    switch (discarding) {
    case Discarding::Nothing:
        return true;
    case Discarding::ForgetMarks:
        controller_.ForgetUnapplied(profiles);
        return true;
    case Discarding::TakeMouseValues:
        return TakeMouseValues(profiles);
    }
    return true;
}

bool UnappliedQuestion::TakeMouseValues(const std::vector<int>& profiles)
{
    if (IsUsableLook(controller_.Look()))
        return run_with_wait_(kTaskReadDevice) == TaskResult::Succeeded;
    // No mouse to read: it overwrites them when it is read next.
    controller_.ForgetUnapplied(profiles);
    return true;
}

std::string UnappliedQuestion::ProfileNames(const std::vector<int>& profiles) const
{
    std::vector<ProfileData> stored;
    controller_.Store().LoadProfiles(stored);
    std::string names;
    for (const int profile : profiles) {
        const auto found = std::find_if(stored.begin(), stored.end(),
                                        [profile](const ProfileData& p) { return p.profile == profile; });
        if (!names.empty())
            names += LanText(kTextListSeparator);
        // A stored name is the number of the text that names the profile.
        names += found != stored.end() ? LanText(ParseDecimal(found->name)) : std::to_string(profile);
    }
    return names;
}
