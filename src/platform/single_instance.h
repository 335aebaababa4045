// One running copy of the program per user. The first start holds a lock
// file in the runtime folder and listens on a socket beside it; a later start
// asks the first, through that socket, to show its window, and ends once the
// first has answered that it did.
#pragma once

#include "platform/local_socket.h"

#include <filesystem>
#include <string>

class SingleInstance {
public:
    // Takes "<folder>/<name>.lock", or finds it held by a running copy. The
    // folder is made when it is missing.
    explicit SingleInstance(const std::filesystem::path& folder, const std::string& name = "QX-V9");
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // False only when another running copy holds the lock. A lock that cannot
    // be made at all does not stop the program: this copy runs.
    bool IsFirst() const { return first_; }

    // A later copy: asks the first to show itself. False when the holder of
    // the lock did not answer within `timeout_ms` (it may still be starting,
    // hang, or not be this program at all).
    bool ActivateFirst(int timeout_ms = 2000) const;

    // The first copy: readable when a later one is asking; -1 when this copy
    // could not listen.
    int ListenFd() const { return listener_.Fd(); }
    // The first copy: how many later copies asked since the last call; each
    // is answered.
    int TakeActivations();
    // The first copy: no longer the one running, although the process may
    // go on a while (a write the kernel holds); a later start runs anew.
    void Release();

private:
    std::filesystem::path socket_;
    int lock_fd_ = -1;
    bool first_ = true;
    LocalListener listener_;
};
