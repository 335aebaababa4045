// Wayland typing through the compositor's virtual keyboard
// (zwp_virtual_keyboard_v1, offered by sway and the other wlroots
// compositors). A Wayland key carries no character either: before a text
// the keyboard gets a keymap of its own whose keys each type one of the
// text's characters, and after it the compositor's keymap back, so the
// focused program reads the user's own keys right again.
#include "platform/text_output_typists.h"

#include "platform/file_descriptor_linux.h"

#include "virtual-keyboard-unstable-v1-client-protocol.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// XKB keycodes 9..255, the range X programs under XWayland can take.
constexpr size_t kMaxKeys = 247;
constexpr uint32_t kFirstXkbKeycode = 9;
// The compositor's keymap is text of some 100 KB; more is not a keymap.
constexpr uint32_t kMaxKeymapBytes = 4 << 20;
constexpr uint32_t kKeyReleased = 0;
constexpr uint32_t kKeyPressed = 1;

template <auto Free>
struct Deleter {
    template <typename T>
    void operator()(T* p) const { Free(p); }
};
using ContextPtr = std::unique_ptr<xkb_context, Deleter<xkb_context_unref>>;
using KeymapPtr = std::unique_ptr<xkb_keymap, Deleter<xkb_keymap_unref>>;
using TextPtr = std::unique_ptr<char, Deleter<std::free>>;

// XKB keymap source binding key i to characters[i], compiled and written out
// whole by xkbcommon so the compositor needs no include of its own; empty
// when it does not compile.
std::string KeymapOf(const std::u32string& characters)
{
    std::string keycodes;
    std::string symbols;
    for (size_t i = 0; i < characters.size(); ++i) {
        const std::string key = "<K" + std::to_string(i + 1) + ">";
        keycodes += "    " + key + " = " + std::to_string(kFirstXkbKeycode + i) + ";\n";
        char name[64] = {};
        xkb_keysym_get_name(KeysymOf(characters[i]), name, sizeof name);
        symbols += "    key " + key + " { [ " + name + " ] };\n";
    }
    const std::string source = "xkb_keymap {\n"
                               "  xkb_keycodes \"qx-v9\" {\n    minimum = 8;\n    maximum = 255;\n" + keycodes +
                               "  };\n"
                               "  xkb_types \"qx-v9\" { include \"complete\" };\n"
                               "  xkb_compatibility \"qx-v9\" { include \"complete\" };\n"
                               "  xkb_symbols \"qx-v9\" {\n" + symbols + "  };\n"
                               "};\n";
    const ContextPtr context(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    if (!context)
        return {};
    const KeymapPtr keymap(xkb_keymap_new_from_string(context.get(), source.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                                      XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap)
        return {};
    const TextPtr text(xkb_keymap_get_as_string(keymap.get(), XKB_KEYMAP_FORMAT_TEXT_V1));
    return text ? std::string(text.get()) : std::string();
}

// A sealed-size anonymous file holding the keymap and its closing zero, as
// the keymap request wants it.
int KeymapFile(const std::string& keymap)
{
    const int fd = memfd_create("qx-v9-keymap", MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    const char* at = keymap.c_str();
    size_t left = keymap.size() + 1;
    while (left > 0) {
        const ssize_t written = write(fd, at, left);
        if (written <= 0) {
            close(fd);
            return -1;
        }
        at += written;
        left -= static_cast<size_t>(written);
    }
    return fd;
}

uint32_t NowMs()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

class VirtualKeyboardTypist : public Typist {
public:
    VirtualKeyboardTypist() = default;

    ~VirtualKeyboardTypist() override
    {
        if (keyboard_)
            zwp_virtual_keyboard_v1_destroy(keyboard_);
        if (manager_)
            zwp_virtual_keyboard_manager_v1_destroy(manager_);
        if (seat_keyboard_)
            wl_keyboard_release(seat_keyboard_);
        if (seat_)
            wl_seat_destroy(seat_);
        if (registry_)
            wl_registry_destroy(registry_);
        if (display_)
            wl_display_disconnect(display_);
    }

    VirtualKeyboardTypist(const VirtualKeyboardTypist&) = delete;
    VirtualKeyboardTypist& operator=(const VirtualKeyboardTypist&) = delete;

    // Connects and makes the keyboard; false when the compositor has no
    // virtual keyboard or refuses this program one.
    bool Open()
    {
        display_ = wl_display_connect(nullptr);
        if (!display_)
            return false;
        registry_ = wl_display_get_registry(display_);
        static const wl_registry_listener listener = {&VirtualKeyboardTypist::OnGlobal,
                                                      [](void*, wl_registry*, uint32_t) {}};
        wl_registry_add_listener(registry_, &listener, this);
        // The globals, then the seat's capabilities.
        if (wl_display_roundtrip(display_) < 0 || !seat_ || !manager_ || wl_display_roundtrip(display_) < 0)
            return false;
        keyboard_ = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(manager_, seat_);
        return wl_display_roundtrip(display_) >= 0;
    }

    TypingMethod Method() const override { return TypingMethod::VirtualKeyboard; }

    void Begin(std::u32string_view text) override
    {
        // Whatever the compositor said since, a new keymap of the user's among it.
        wl_display_roundtrip(display_);
        characters_.clear();
        for (char32_t c : text) {
            if (characters_.find(c) == std::u32string::npos && characters_.size() < kMaxKeys)
                characters_ += c;
        }
        if (characters_.empty())
            return;
        typing_ = true;
        SendKeymap(KeymapOf(characters_));
    }

    void Type(char32_t c) override
    {
        size_t index = characters_.find(c);
        // A character the text did not announce extends the keymap.
        if (index == std::u32string::npos) {
            if (characters_.size() == kMaxKeys)
                characters_.clear();
            characters_ += c;
            index = characters_.size() - 1;
            typing_ = true;
            SendKeymap(KeymapOf(characters_));
        }
        if (!has_keymap_)
            return;
        const uint32_t key = static_cast<uint32_t>(kFirstXkbKeycode + index - 8);
        zwp_virtual_keyboard_v1_key(keyboard_, NowMs(), key, kKeyPressed);
        zwp_virtual_keyboard_v1_key(keyboard_, NowMs(), key, kKeyReleased);
        wl_display_flush(display_);
    }

    void End() override
    {
        characters_.clear();
        if (!compositor_keymap_.empty())
            SendKeymap(compositor_keymap_);
        wl_display_roundtrip(display_);
        typing_ = false;
    }

private:
    static void OnGlobal(void* self_pointer, wl_registry* registry, uint32_t name, const char* interface,
                         uint32_t version)
    {
        auto* self = static_cast<VirtualKeyboardTypist*>(self_pointer);
        const std::string_view which = interface;
        if (which == wl_seat_interface.name && !self->seat_) {
            self->seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface,
                                                                 std::min(version, 5u)));
            static const wl_seat_listener listener = {&VirtualKeyboardTypist::OnCapabilities,
                                                      [](void*, wl_seat*, const char*) {}};
            wl_seat_add_listener(self->seat_, &listener, self);
        } else if (which == zwp_virtual_keyboard_manager_v1_interface.name && !self->manager_) {
            self->manager_ = static_cast<zwp_virtual_keyboard_manager_v1*>(
                wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
        }
    }

    // A seat with a keyboard tells its keymap to every keyboard of it, ours too.
    static void OnCapabilities(void* self_pointer, wl_seat* seat, uint32_t capabilities)
    {
        auto* self = static_cast<VirtualKeyboardTypist*>(self_pointer);
        if (!(capabilities & WL_SEAT_CAPABILITY_KEYBOARD) || self->seat_keyboard_)
            return;
        self->seat_keyboard_ = wl_seat_get_keyboard(seat);
        static const wl_keyboard_listener listener = {
            &VirtualKeyboardTypist::OnKeymap,
            [](void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {},
            [](void*, wl_keyboard*, uint32_t, wl_surface*) {},
            [](void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t) {},
            [](void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {},
            [](void*, wl_keyboard*, int32_t, int32_t) {},
        };
        wl_keyboard_add_listener(self->seat_keyboard_, &listener, self);
    }

    // The seat's keymap now: the user's, unless this keyboard is typing (then
    // it may be this keyboard's own).
    static void OnKeymap(void* self_pointer, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size)
    {
        auto* self = static_cast<VirtualKeyboardTypist*>(self_pointer);
        const FileDescriptor file(fd);
        if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || size == 0 || size > kMaxKeymapBytes)
            return;
        void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.get(), 0);
        if (map == MAP_FAILED)
            return;
        const char* text = static_cast<const char*>(map);
        std::string keymap(text, strnlen(text, size));
        munmap(map, size);
        if (!self->typing_)
            self->compositor_keymap_ = std::move(keymap);
    }

    void SendKeymap(const std::string& keymap)
    {
        const FileDescriptor file(keymap.empty() ? -1 : KeymapFile(keymap));
        has_keymap_ = file.get() >= 0;
        if (!has_keymap_)
            return;
        zwp_virtual_keyboard_v1_keymap(keyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, file.get(),
                                       static_cast<uint32_t>(keymap.size() + 1));
        // No modifier of an earlier keymap may change what the keys type.
        zwp_virtual_keyboard_v1_modifiers(keyboard_, 0, 0, 0, 0);
        wl_display_flush(display_);
    }

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_seat* seat_ = nullptr;
    wl_keyboard* seat_keyboard_ = nullptr;
    zwp_virtual_keyboard_manager_v1* manager_ = nullptr;
    zwp_virtual_keyboard_v1* keyboard_ = nullptr;
    std::u32string characters_;  // key i + 1 types characters_[i]
    std::string compositor_keymap_;
    bool has_keymap_ = false;
    bool typing_ = false;  // from the first keymap of a text until the user's is back
};

}  // namespace

std::unique_ptr<Typist> OpenVirtualKeyboardTypist()
{
    auto typist = std::make_unique<VirtualKeyboardTypist>();
    if (!typist->Open())
        return nullptr;
    return typist;
}
