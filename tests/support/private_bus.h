// A D-Bus daemon of the test's own, listening in a temporary folder, for
// tests that play a desktop service without touching the user's session.
#pragma once

#include "support/child_process.h"
#include "support/temp_folder.h"

#include <string>

namespace qxtest {

// The program of that name on the PATH; empty when there is none.
std::string OnPath(const std::string& name);

class PrivateBus {
public:
    PrivateBus();
    // Empty when dbus-daemon is missing or did not start.
    const std::string& Address() const { return address_; }

private:
    TempFolder folder_;
    ChildProcess daemon_;
    std::string address_;
};

}  // namespace qxtest
