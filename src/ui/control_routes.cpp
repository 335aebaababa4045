/*
 * Each Add stores its handler once and points every given id at that handler's index; Dispatch
 * finds the id and calls through the index.
 */
#include "ui/control_routes.h"

#include "ui/ui_types.h"

#include <vector>

namespace ORMUI {

bool ControlRoutes::Add(std::initializer_list<int> ids, Events events, Handler handler)
{
    return AddIds(ids.begin(), ids.end(), events, std::move(handler));
}

bool ControlRoutes::AddRange(int first, int last, Events events, Handler handler)
{
    // When last is below first no ids are made, and AddIds refuses.
    std::vector<int> ids;
    for (int id = first; id <= last; ++id)
        ids.push_back(id);
    return AddIds(ids.data(), ids.data() + ids.size(), events, std::move(handler));
}

bool ControlRoutes::AddIds(const int* first, const int* last, Events events, Handler handler)
{
    if (!handler || first == last)
        return false;
    // Every id is checked before anything is stored, so a clash leaves the table unchanged; an id
    // repeated inside one call passes and ends with one route.
    for (const int* id = first; id != last; ++id) {
        if (routes_.count(*id))
            return false;
    }
    handlers_.push_back(std::move(handler));
    const int index = int(handlers_.size()) - 1;
    for (const int* id = first; id != last; ++id)
        routes_[*id] = {events, index};
    return true;
}

bool ControlRoutes::Owns(int id) const
{
    return routes_.count(id) != 0;
}

intptr_t ControlRoutes::Dispatch(int id, int event, intptr_t p1, intptr_t p2) const
{
    const auto it = routes_.find(id);
    if (it == routes_.end())
        return 0;
    if (it->second.events == Events::Clicks && event != kEventClick)
        return 0;
    return handlers_[size_t(it->second.handler)](id, event, p1, p2);
}

}  // namespace ORMUI
