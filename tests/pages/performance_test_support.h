// The performance page in a window of its own, on a real store: the host
// records the tasks the page queues and the questions it asks, and answers
// the questions as the test says.
#pragma once

#include "support/mouse_rig.h"
#include "support/store_probe.h"
#include "support/test_store.h"
#include "ui/ormui.h"
#include "pages/performance_page.h"
#include "support/qt_app.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace perf_test {

// Where the main window puts its pages.
inline constexpr ORMUI::MRect kPageArea{104, 76, 1109, 700};
inline constexpr int kPageId = 47;

class PageWindow : public ORMUI::MDialog {
public:
    // `frame` makes what the window has before the page is built.
    PageWindow(PageHost host, std::function<void(ORMUI::MDialog&)> frame)
        : page(std::move(host)), frame_(std::move(frame))
    {
    }

    void InitUI() override
    {
        if (frame_)
            frame_(*this);
        ORMUI::MControl* area = CreateControl("MTabLayout", kPageId, kPageArea);
        built = page.Build(*this, *area);
    }
    intptr_t OnMessage(int id, int event, intptr_t p1, intptr_t p2) override
    {
        return page.OnMessage(id, event, p1, p2) ? 1 : 0;
    }

    PerformancePage page;
    bool built = false;

private:
    std::function<void(ORMUI::MDialog&)> frame_;
};

// Public, so that the tables of cases can act through it.
class PageFixture : public testing::Test {
public:
    // Builds the page and fills it from the store.
    void Open(std::function<void(ORMUI::MDialog&)> frame = {})
    {
        window = std::make_unique<PageWindow>(Host(), std::move(frame));
        ASSERT_TRUE(window->Create(nullptr, "Performance", ORMUI::kWsPopup | ORMUI::kWsVisible, 0,
                                   {0, 0, 1121, 780}));
        Fill();
    }

    virtual PageHost Host()
    {
        PageHost host;
        host.store = &t.store;
        host.current_profile = [this] { return profile; };
        host.link = [this] { return link_state; };
        host.set_light_mode = [this](int mode) { light_modes.push_back(mode); };
        host.queue_task = [this](int code) { return Queue(code); };
        host.store_sent_at_once = [this](const std::function<void(ConfigValues&)>& change, int code) {
            if (!t.store.UpdateConfig(profile, change))
                return false;
            if (code)
                Queue(code);
            return true;
        };
        host.confirm = [this](int title, int message) {
            questions.emplace_back(title, message);
            return confirm_answer;
        };
        host.edited = [this] { ++edits; };
        return host;
    }

    // Where the page's tasks go; kept in `tasks`.
    virtual int Queue(int code)
    {
        tasks.push_back(code);
        return int(tasks.size());
    }

    void Fill() { Page().Fill(); }
    PerformancePage& Page() { return window->page; }

    template <class T = ORMUI::MControl>
    T* Get(int id) const
    {
        auto* control = window->GetControl<T>(id);
        EXPECT_NE(control, nullptr) << "control " << id;
        return control;
    }
    bool Checked(int id) const { return Get<ORMUI::ButtonBase>(id)->GetCheck(); }
    int Slider() const { return Get<ORMUI::DPISlider>(PerformancePage::kDpiSlider)->GetProgress(); }
    int StageValue(int id) const { return Get<ORMUI::DPIControl>(id)->GetValue(); }

    // The stored text of `key`, as it is in the file.
    std::string Stored(ConfigKey key)
    {
        std::string value;
        EXPECT_TRUE(t.store.GetConfigValue(profile, qxtest::KeyName(key), value));
        return value;
    }
    std::string Stored(const char* name) { return Stored(FindConfigKey(name)->key); }
    void StoreValue(ConfigKey key, const std::string& value)
    {
        ASSERT_TRUE(t.store.SetConfigValue(profile, qxtest::KeyName(key), value));
    }
    void StoreValue(const char* name, const std::string& value) { StoreValue(FindConfigKey(name)->key, value); }
    // Every configuration value of the profile, for "nothing changed".
    std::vector<std::string> Snapshot()
    {
        std::vector<std::string> values;
        for (const ConfigKeyInfo& key : ConfigKeys())
            values.push_back(Stored(key.key));
        return values;
    }

    qxtest::TestStore t;
    int profile = 1;
    LinkState link_state = LinkState::Receiver;
    bool confirm_answer = true;
    std::vector<int> tasks;
    std::vector<int> light_modes;
    std::vector<std::pair<int, int>> questions;
    int edits = 0;  // edits the page told its window of
    std::unique_ptr<PageWindow> window;
};

}  // namespace perf_test
