// The main window's pages: each built on its first show, the built ones kept
// filled, re-texted and told the mouse's news, and every control event sent
// to the page that owns its id.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "pages/page.h"

class PageSet {
public:
    void Add(std::unique_ptr<Page> page);

    // Builds the page of `place_id` unless it is built, then fills it. False
    // when there is no such page or it could not be built.
    bool Show(ORMUI::MDialog& dlg, int place_id);
    bool IsBuilt(int place_id) const;
    // The page of `place_id`, built or not; null when there is none.
    Page* Find(int place_id) const;

    // To every built page.
    void FillAll();
    void ApplyTexts();
    void ForEachBuilt(const std::function<void(Page&)>& call);

    // True when a built page owns control `id`.
    bool Owns(int id) const;
    // The owning built page's answer; false when no built page owns `id`.
    bool Dispatch(int id, int event, intptr_t p1, intptr_t p2);

    // The first built page that takes window message `msg`; false when none does.
    bool DispatchWindowMessage(unsigned msg, uintptr_t wparam, intptr_t lparam);

private:
    struct Entry {
        std::unique_ptr<Page> page;
        bool built = false;
        bool failed = false;
    };
    std::vector<Entry> pages_;
};
