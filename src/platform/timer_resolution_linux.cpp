// Linux lets a sleeping thread wake up to its timer slack late (50 us by
// default, more for background tasks); a slack of 1 us keeps sleeps exact.
#include "platform/timer_resolution.h"

#include <sys/prctl.h>

namespace {

constexpr unsigned long kFineSlackNs = 1000;

}  // namespace

FineTimerScope::FineTimerScope() : previous_(::prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0))
{
    if (previous_ > 0)
        ::prctl(PR_SET_TIMERSLACK, kFineSlackNs, 0, 0, 0);
}

FineTimerScope::~FineTimerScope()
{
    if (previous_ > 0)
        ::prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(previous_), 0, 0, 0);
}
