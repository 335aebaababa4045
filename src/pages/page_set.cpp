/*
 * Keeps the pages in the order they were added and builds each one only when it is first shown. A
 * page whose build fails is marked failed and is never built again. Filling, re-texting, ownership
 * checks and dispatch all skip unbuilt pages, so no page's controls are used before its Build
 * succeeded. Both dispatch methods stop at the first page that answers, so the order of Add
 * decides which page gets an id or message that two pages would take.
 */
#include "pages/page_set.h"

#include "ui/mdialog.h"

void PageSet::Add(std::unique_ptr<Page> page)
{
    pages_.push_back({std::move(page)});
}

bool PageSet::Show(ORMUI::MDialog& dlg, int place_id)
{
    for (Entry& entry : pages_) {
        if (entry.page->PlaceId() != place_id)
            continue;
        // A failed build is never retried; later shows of that place only return false.
        if (!entry.built && !entry.failed) {
            ORMUI::MControl* place = dlg.GetControl(place_id);
            // A place control the dialog lacks counts as a failed build, just like Build returning
            // false.
            entry.built = place && entry.page->Build(dlg, *place);
            entry.failed = !entry.built;
        }
        if (entry.built)
            entry.page->Fill();
        // Only the first page with this place id is considered; a later page with the same id is
        // never shown.
        return entry.built;
    }
    return false;
}

bool PageSet::IsBuilt(int place_id) const
{
    for (const Entry& entry : pages_) {
        if (entry.page->PlaceId() == place_id)
            return entry.built;
    }
    return false;
}

Page* PageSet::Find(int place_id) const
{
    for (const Entry& entry : pages_) {
        if (entry.page->PlaceId() == place_id)
            return entry.page.get();
    }
    return nullptr;
}

void PageSet::FillAll()
{
    ForEachBuilt([](Page& page) { page.Fill(); });
}

void PageSet::ApplyTexts()
{
    ForEachBuilt([](Page& page) { page.ApplyTexts(); });
}

void PageSet::ForEachBuilt(const std::function<void(Page&)>& call)
{
    for (Entry& entry : pages_) {
        if (entry.built)
            call(*entry.page);
    }
}

bool PageSet::Owns(int id) const
{
    for (const Entry& entry : pages_) {
        if (entry.built && entry.page->Owns(id))
            return true;
    }
    return false;
}

bool PageSet::Dispatch(int id, int event, intptr_t p1, intptr_t p2)
{
    for (Entry& entry : pages_) {
        // The first owning page's answer is returned even when it is false; later pages never see
        // the id.
        if (entry.built && entry.page->Owns(id))
            return entry.page->OnMessage(id, event, p1, p2);
    }
    return false;
}

bool PageSet::DispatchWindowMessage(unsigned msg, uintptr_t wparam, intptr_t lparam)
{
    for (Entry& entry : pages_) {
        if (entry.built && entry.page->OnWindowMessage(msg, wparam, lparam))
            return true;
    }
    return false;
}
