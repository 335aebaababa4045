// The question asked before the window leaves or overwrites changes the
// mouse has not received: apply them now, discard them, or cancel; and the
// question after a read of the mouse kept such changes.
#pragma once

#include "worker/worker_observer.h"

#include <functional>
#include <string>
#include <vector>

class DeviceController;
namespace ORMUI {
class MWindow;
}

// What would leave or overwrite the changes.
enum class Leaving {
    Close,           // the program ends
    Quit,            // the same, from the tray
    SwitchProfile,   // another profile becomes the current one
    Read,            // the mouse's values replace the stored ones
    FactoryRestore,  // everything goes back to its defaults
};

// What "Discard" takes before the action goes on.
enum class Discarding {
    Nothing,          // the action itself overwrites the changes
    ForgetMarks,      // the marks go; the next read brings the mouse's values
    TakeMouseValues,  // the mouse is read over the changes now, where it answers
};
Discarding DiscardingFor(Leaving leaving);

class UnappliedQuestion {
public:
    // `run_with_wait` runs a task under the wait dialog and tells how it ended.
    UnappliedQuestion(DeviceController& controller, ORMUI::MWindow& window,
                      std::function<TaskResult(int code)> run_with_wait);

    // Asks first when `leaving` would leave or overwrite changes the mouse
    // lacks. True when the action may go on: there were none, the mouse
    // took them, or the user discarded them.
    bool MayGoOn(Leaving leaving);
    // A read of the mouse kept these profiles' changes: asks whether to send
    // them or take the mouse's values, once for all of them.
    void AskAboutKept(const std::vector<int>& profiles);

private:
    // The user's choice for `profiles`, acted on; true when it leaves
    // nothing the action could lose.
    bool Ask(int question, const std::vector<int>& profiles, Discarding discarding);
    bool TakeMouseValues(const std::vector<int>& profiles);
    std::string ProfileNames(const std::vector<int>& profiles) const;

    DeviceController& controller_;
    ORMUI::MWindow& window_;
    std::function<TaskResult(int code)> run_with_wait_;
};
