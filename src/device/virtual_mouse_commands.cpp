// The virtual mouse's command set: one handler per command code, each reading
// and changing VirtualMouseMemory the way the real mouse does.
#include "device/virtual_mouse.h"

const std::map<uint8_t, VirtualCommandHandler>& VirtualCommandHandlers()
{
    static const std::map<uint8_t, VirtualCommandHandler> handlers;
    return handlers;
}
