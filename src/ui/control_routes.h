// Where the main window sends each control event: a table from control id to
// the handler of the page or frame part that owns the control. Every part
// registers its ids when it is built, so no control id is left without a
// handler and no id is claimed twice.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <vector>

namespace ORMUI {

class ControlRoutes {
public:
    // The handler's result becomes OnMessage's result.
    using Handler = std::function<intptr_t(int id, int event, intptr_t p1, intptr_t p2)>;

    enum class Events {
        Any,     // every event the control reports
        Clicks,  // kEventClick only; other events are answered with 0
    };

    // Routes `ids` to `handler`. False, and nothing routed, when one of the
    // ids already has a route.
    bool Add(std::initializer_list<int> ids, Events events, Handler handler);
    // The same for the ids first..last.
    bool AddRange(int first, int last, Events events, Handler handler);

    bool Owns(int id) const;
    // The handler's result, or 0 when the id has no route or the event is
    // not one the route takes.
    intptr_t Dispatch(int id, int event, intptr_t p1, intptr_t p2) const;

private:
    struct Route {
        Events events;
        int handler;  // index in handlers_
    };
    bool AddIds(const int* first, const int* last, Events events, Handler handler);

    std::map<int, Route> routes_;
    std::vector<Handler> handlers_;
};

}  // namespace ORMUI
