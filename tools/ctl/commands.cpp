#include "ctl.h"

const std::vector<CtlCommand>& CtlCommands()
{
    static const std::vector<CtlCommand> commands = {
        {"list", "", "every interface of the mouse found, its kind and the link state", RunList},
        {"info", "", "link state, the interface commands go to, version texts", RunInfo},
        {"monitor-devices", "[--exit-after N]", "show arrivals and removals until Ctrl+C (or N events)",
         RunMonitorDevices},
        {"udev-rules", "", "print udev rules for the ids in config.xml", RunUdevRules},
    };
    return commands;
}
