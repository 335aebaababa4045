// Plain records that cross module borders: one row of a settings table each.
// Texts are UTF-8; a new record is all zero with empty texts.
#pragma once

#include <string>

// How the mouse is connected, as the device link found it; the store's
// defaults and the pages depend on it.
enum class LinkState : int { None = -1, Cable = 0, Receiver = 1, Bluetooth = 2, Receiver3 = 3 };

// A receiver of either kind stands between the program and the mouse.
constexpr bool IsReceiverLink(LinkState link)
{
    return link == LinkState::Receiver || link == LinkState::Receiver3;
}

// One button assignment, a row of t_key_macro_data.
struct KeyMacroData {
    int key_id = 0;
    int profile = 0;
    int fn_layer = 0;
    int key_code = 0;
    int layout_value = 0;
    std::string layout_desc;
    int macro_type = 0;
    int macro_value = 0;
    int macro_value2 = 0;
    int macro_value3 = 0;
    std::string macro_desc;
};

// One lighting effect of one profile, a row of t_light_data.
struct LightData {
    int light_id = 0;
    int profile = 0;
    std::string name;
    int mode = 0;
    int brightness = 0;
    int speed = 0;
    int direction = 0;
    int colorful = 0;
    int colorindex = 0;
    int color_value = 0;
    int config_func = 0;
    int reserved = 0;
    int status = 0;
};

// One macro header, a row of t_macro_data.
struct MacroData {
    int macro_id = 0;
    std::string name;
    int play_type = 0;
    int play_times = 0;
    int delay_type = 0;
    int delay_time = 0;
};

// One macro step, a row of t_macrorecord.
struct MacroRecord {
    int record_id = 0;
    int macro_id = 0;
    int type = 0;
    int record_index = 0;
    int value = 0;
    int delay_time = 0;
    std::string desc;
};

// One profile, a row of t_profile_data.
struct ProfileData {
    int profile = 0;
    std::string name;
    std::string app;
    int type = 0;
    int status = 0;
};
