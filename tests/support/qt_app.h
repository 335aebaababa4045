// Qt for a test program: one QApplication made before the first test (on the
// offscreen platform unless QT_QPA_PLATFORM names another), and ways to let
// queued work run.
#pragma once

#include <functional>

namespace qxtest {

// Runs what is queued for the UI thread, deferred deletions included.
void ProcessEvents();
// Runs the event loop until `done` holds or `ms` milliseconds pass.
bool WaitFor(const std::function<bool()>& done, int ms = 5000);

}  // namespace qxtest
