// The macro memory image: events of every step type, delays, the offset
// table, the limits of the mouse's memory and the chunks WriteMacroData sends.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "macros/macro_model.h"
#include "protocol/macro_image.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Steps = std::vector<MacroRecord>;

// The two key codes are used only as step values; the image turns them into the bytes expected in
// the cases below.
constexpr int kVkA = 0x41;
constexpr int kVkB = 0x42;

// Builds one step, storing the type as the plain int the record keeps. The desc is left empty
// unless given, since only the scroll cases below depend on it.
MacroRecord Step(MacroEventType type, int value, std::string desc = {})
{
    MacroRecord record;
    record.type = static_cast<int>(type);
    record.value = value;
    record.desc = std::move(desc);
    return record;
}

MacroRecord Pause(int ms)
{
    return Step(MacroEventType::Pause, ms);
}
MacroRecord KeyDown(int vk)
{
    return Step(MacroEventType::KeyDown, vk);
}
MacroRecord KeyUp(int vk)
{
    return Step(MacroEventType::KeyUp, vk);
}

// The events of macro `n` as the mouse reads them: from its table entry to
// the event with the last-event bit.
Bytes EventsOf(const Bytes& image, size_t n)
{
    // Each table entry is two bytes, low byte first, and entry n sits at 2n and 2n+1. For example,
    // image[0] = 64 and image[1] = 0 give the offset 64, just past the table.
    const size_t start = image[2 * n] | image[2 * n + 1] << 8;
    size_t end = start;
    // Walks whole 4-byte events. The bound keeps a missing last-event bit from reading past the
    // image; in that case the walk stops at the last whole event.
    while (end + 4 <= image.size()) {
        end += 4;
        // The last-event bit is in the third byte of each event, which is end-2 once end has moved
        // past that event.
        if (image[end - 2] & kMacroLastEvent)
            break;
    }
    return Bytes(image.begin() + static_cast<long>(start), image.begin() + static_cast<long>(end));
}

// When the image is not Built, this fails the test and prints the builder's problem text. It still
// returns the bytes, so the caller's own checks report as well.
Bytes Build(const std::vector<Steps>& macros)
{
    const MacroImage image = BuildMacroImage(macros);
    EXPECT_EQ(image.status, MacroImageStatus::Built) << image.problem;
    return image.bytes;
}

TEST(MacroImage, WithoutMacrosIsTheEmptyOffsetTable)
{
    // With no macros the image is only the 64-byte offset table, all zero. A chunk holds at most
    // 56 bytes, so the helpers split 64 as 56 + 8.
    const Bytes image = Build({});
    EXPECT_EQ(image, Bytes(64, 0));
    EXPECT_EQ(MacroChunkCount(image.size()), 2u);
    EXPECT_EQ(MacroChunkLength(image.size(), 0), 56u);
    EXPECT_EQ(MacroChunkLength(image.size(), 1), 8u);
}

TEST(MacroImage, KeyPressPauseReleaseGivesTheDelayToThePress)
{
    // 64 table bytes plus two 4-byte events make 72. The first entry points at 64, and the other
    // 31 two-byte entries stay zero.
    const Bytes image = Build({{KeyDown(kVkA), Pause(50), KeyUp(kVkA)}});
    ASSERT_EQ(image.size(), 72u);
    EXPECT_EQ(image[0], 64);
    EXPECT_EQ(image[1], 0);
    EXPECT_EQ(Bytes(image.begin() + 2, image.begin() + 64), Bytes(62, 0));
    EXPECT_EQ(Bytes(image.begin() + 64, image.end()), (Bytes{0x32, 0x00, 0x42, 0x04, 0x00, 0x00, 0x82, 0x04}));
}

// One macro per row; the bytes are its events.
struct EventCase {
    // The label printed by SCOPED_TRACE when a row fails.
    const char* name;
    Steps steps;
    Bytes events;
};

TEST(MacroImage, EventsOfEveryStepType)
{
    // Each row is built as the only macro, so its events start at byte 64 and run to the end of
    // the image.
    const EventCase cases[] = {
        {"no pause between events waits 10 ms", {KeyDown(kVkA), KeyUp(kVkA)}, {0x0A, 0x00, 0x42, 0x04, 0x00, 0x00, 0x82, 0x04}},
        {"macro without steps", {}, {0x00, 0x00, 0x80, 0x00}},
        {"left shift is a modifier", {KeyDown(0xA0)}, {0x00, 0x00, 0xC1, 0xE1}},
        {"left shift released", {KeyUp(0xA0)}, {0x00, 0x00, 0x81, 0xE1}},
        {"right control", {KeyDown(0xA3), KeyUp(0xA3)}, {0x0A, 0x00, 0x41, 0xE4, 0x00, 0x00, 0x81, 0xE4}},
        {"key without a usage", {KeyDown(0xFF)}, {0x00, 0x00, 0xC2, 0x00}},
        {"mouse buttons", {Step(MacroEventType::MouseDown, 0x02), Step(MacroEventType::MouseUp, 0x10)},
         {0x0A, 0x00, 0x43, 0x02, 0x00, 0x00, 0x83, 0x10}},
        {"scroll down whatever its value", {Step(MacroEventType::MouseDown, 0x7777, "↓  Scroll Down")},
         {0x00, 0x00, 0xC4, 0xFF}},
        {"scroll up released", {Step(MacroEventType::MouseUp, 1, "↑  Scroll Up")}, {0x00, 0x00, 0xC4, 0x01}},
        {"wheel steps", {Step(MacroEventType::WheelUp, 0), Step(MacroEventType::WheelDown, 0)},
         {0x0A, 0x00, 0x44, 0x01, 0x00, 0x00, 0xC4, 0xFF}},
        {"straight moves", {Step(MacroEventType::MoveUp, 3), Step(MacroEventType::MoveRight, 200)},
         {0x0A, 0x00, 0x46, 0x03, 0x00, 0x00, 0xC6, 0xC8}},
        {"pointer move right and down", {Step(MacroEventType::MoveBy, 257)}, {0x00, 0x00, 0xC6, 0x11}},
        {"pointer move left and up", {Step(MacroEventType::MoveBy, 0x8181)}, {0x00, 0xC0, 0xC6, 0x11}},
        {"pointer move with a delay", {Step(MacroEventType::MoveBy, 0x8F05), Pause(300), KeyDown(kVkB)},
         {0x2C, 0x81, 0x46, 0x5F, 0x00, 0x00, 0xC2, 0x05}},
        {"unknown step type", {Step(static_cast<MacroEventType>(99), 5)}, {0x00, 0x00, 0x80, 0x00}},
        {"pauses add up", {KeyDown(kVkA), Pause(200), Pause(56), KeyUp(kVkA)},
         {0x00, 0x01, 0x42, 0x04, 0x00, 0x00, 0x82, 0x04}},
        {"trailing pauses go to the last event", {KeyDown(kVkA), Pause(30), Pause(20)}, {0x32, 0x00, 0xC2, 0x04}},
        {"a zero pause waits 10 ms", {KeyDown(kVkA), Pause(0), KeyUp(kVkA)}, {0x0A, 0x00, 0x42, 0x04, 0x00, 0x00, 0x82, 0x04}},
        {"leading pauses are dropped", {Pause(500), KeyDown(kVkA)}, {0x00, 0x00, 0xC2, 0x04}},
        {"only pauses", {Pause(40), Pause(60)}, {0x00, 0x00, 0x80, 0x00}},
        {"the longest pause", {KeyDown(kVkA), Pause(65535)}, {0xFF, 0xFF, 0xC2, 0x04}},
    };
    // SCOPED_TRACE tags every failure in this iteration with the row's name, since all rows share
    // the same assertions.
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes image = Build({c.steps});
        ASSERT_GE(image.size(), 64u);
        EXPECT_EQ(Bytes(image.begin() + 64, image.end()), c.events);
        // Reading through the table as well as by position proves two things: entry 0 points at
        // 64, and the row's final event carries the last-event bit.
        EXPECT_EQ(EventsOf(image, 0), c.events);
    }
}

TEST(MacroImage, ABuildNeverTouchesAnotherMacrosEvents)
{
    // Pauses that lead a macro, or make all of it, belong to no event: the
    // macro before keeps its own bytes, the first macro keeps the table intact.
    const Steps first = {KeyDown(kVkA), KeyUp(kVkA)};
    const Bytes alone = Build({first});
    // The macros take 1, 2, 1, 1 and 1 events. The offsets therefore step 64, 68, 76, 80, 84, and
    // the image is 64 + 4 × 6 = 88 bytes.
    const Bytes image = Build({{Pause(7)}, first, {Pause(300), KeyDown(kVkB)}, {Pause(9), Pause(1)}, {}});
    ASSERT_EQ(image.size(), 64u + 4 * (1 + 2 + 1 + 1 + 1));
    const int offsets[] = {64, 68, 76, 80, 84};
    for (size_t n = 0; n < 5; ++n) {
        EXPECT_EQ(image[2 * n] | image[2 * n + 1] << 8, offsets[n]) << n;
    }
    EXPECT_EQ(EventsOf(image, 0), (Bytes{0x00, 0x00, 0x80, 0x00}));
    // The second macro's events must equal the events of the same steps built alone, so the pauses
    // in the macros around it changed none of its bytes.
    EXPECT_EQ(EventsOf(image, 1), Bytes(alone.begin() + 64, alone.end()));
    EXPECT_EQ(EventsOf(image, 2), (Bytes{0x00, 0x00, 0xC2, 0x05}));
    EXPECT_EQ(EventsOf(image, 3), (Bytes{0x00, 0x00, 0x80, 0x00}));
    EXPECT_EQ(EventsOf(image, 4), (Bytes{0x00, 0x00, 0x80, 0x00}));
    // Only entries 0 to 4 (bytes 0 to 9) are used; bytes 10 to 63 must stay zero.
    EXPECT_EQ(Bytes(image.begin() + 10, image.begin() + 64), Bytes(54, 0));
}

TEST(MacroImage, ThirtyTwoMacrosFillTheTable)
{
    // Each macro is two events, or 8 bytes, so macro n starts at 64 + 8n and the last one ends at
    // 64 + 256 = 320.
    std::vector<Steps> macros(32, Steps{KeyDown(kVkA), KeyUp(kVkA)});
    const Bytes image = Build(macros);
    ASSERT_EQ(image.size(), 64u + 32 * 8);
    for (size_t n = 0; n < 32; ++n)
        EXPECT_EQ(image[2 * n] | image[2 * n + 1] << 8, static_cast<int>(64 + 8 * n)) << n;
}

TEST(MacroImage, RefusesWhatTheMouseCannotHold)
{
    // 4224 bytes hold the table and 1040 events.
    const Steps events(1040, KeyDown(kVkA));
    // Splitting 1040 events as 1000 + 40 gives 64 + 1040 × 4 = 4224 bytes. That is exactly
    // kMacroImageMax, so this image still builds.
    Steps split(events.begin(), events.begin() + 1000);
    Steps rest(events.begin() + 1000, events.end());
    EXPECT_EQ(BuildMacroImage({split, rest}).bytes.size(), kMacroImageMax);

    // One more event brings the total to 4228 bytes, four past the limit. The TooLarge case below
    // expects this, and it puts the blame on the second macro.
    rest.push_back(KeyUp(kVkA));
    // The refusal names the macro that broke the limit and the limit.
    struct Case {
        const char* name;
        std::vector<Steps> macros;
        MacroImageStatus status;
        const char* says;
    };
    const Case cases[] = {
        {"33 macros", std::vector<Steps>(33), MacroImageStatus::TooManyMacros, "33 macros, but the mouse holds at most 32"},
        {"one event past 4224 bytes", {split, rest}, MacroImageStatus::TooLarge,
         "macro \"second\" does not fit: the macros up to it take 4228 bytes of the mouse's 4224"},
        {"a pause past 16 bits", {{KeyDown(kVkA), Pause(40000), Pause(30000), KeyUp(kVkA)}}, MacroImageStatus::TooLarge,
         "macro \"first\": a pause of 70000 ms, longer than the 65535 ms the mouse can wait after an event"},
        {"a trailing pause past 16 bits", {{KeyDown(kVkA), Pause(65536)}}, MacroImageStatus::TooLarge,
         "macro \"first\": a pause of 65536 ms"},
        {"a move's delay over its direction bits", {{Step(MacroEventType::MoveBy, 0x0101), Pause(0x4000), KeyUp(kVkA)}},
         MacroImageStatus::TooLarge, "longer than the 16383 ms the mouse can wait after a pointer move"},
        {"a button beyond a byte", {{Step(MacroEventType::MouseDown, 0x101)}}, MacroImageStatus::BadValue,
         "macro \"first\", step 1: value 257 is not a button number of 0 to 255"},
        {"a negative button", {{Step(MacroEventType::MouseUp, -1)}}, MacroImageStatus::BadValue,
         "value -1 is not a button number of 0 to 255"},
        {"a move longer than a byte", {{Step(MacroEventType::MoveLeft, 256)}}, MacroImageStatus::BadValue,
         "value 256 is not a distance of 0 to 255"},
        {"a pointer move past 15", {{Step(MacroEventType::MoveBy, 16)}}, MacroImageStatus::BadValue,
         "is not a pointer move of at most 15 each way"},
        {"a pointer move beyond 16 bits", {{Step(MacroEventType::MoveBy, 0x10101)}}, MacroImageStatus::BadValue,
         "is not a pointer move of at most 15 each way"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two names are passed, so a problem in macro 1 or macro 2 is reported as "first" or
        // "second". Every refusal must leave the bytes empty.
        const MacroImage image = BuildMacroImage(c.macros, {"first", "second"});
        EXPECT_EQ(image.status, c.status);
        EXPECT_TRUE(image.bytes.empty());
        EXPECT_THAT(image.problem, testing::HasSubstr(c.says));
    }
    // Without names a macro is named by its number.
    EXPECT_THAT(BuildMacroImage({{}, {Step(MacroEventType::MouseDown, 0x101)}}).problem,
                testing::HasSubstr("macro 2, step 1"));
}

TEST(MacroImage, ChunksCoverTheImageAndPadWithZeros)
{
    // 112 bytes: the table and twelve events, exactly two full chunks.
    const Bytes image = Build({Steps(12, KeyDown(kVkA))});
    ASSERT_EQ(image.size(), 112u);
    EXPECT_EQ(MacroChunkCount(image.size()), 2u);
    EXPECT_EQ(MacroChunkLength(image.size(), 0), 56u);
    EXPECT_EQ(MacroChunkLength(image.size(), 1), 56u);

    // Three events give 64 + 12 = 76 bytes. The second chunk then carries 76 − 56 = 20 of them.
    const Bytes odd = Build({{KeyDown(kVkA), KeyUp(kVkA)}, {KeyDown(kVkB)}});
    ASSERT_EQ(odd.size(), 76u);
    ASSERT_EQ(MacroChunkCount(odd.size()), 2u);
    EXPECT_EQ(MacroChunkLength(odd.size(), 1), 20u);
    // MacroChunk returns a chunk of full length. The 36 bytes past the end of the image are zeros.
    const auto last = MacroChunk(odd, 1);
    EXPECT_EQ(Bytes(last.begin(), last.begin() + 20), Bytes(odd.begin() + 56, odd.end()));
    EXPECT_EQ(Bytes(last.begin() + 20, last.end()), Bytes(36, 0));

    // 4224 = 75 × 56 + 24, so the largest image needs 76 chunks and the last one is 24 bytes long.
    // Index 76 lies past the end and has length 0.
    EXPECT_EQ(MacroChunkCount(kMacroImageMax), 76u);
    EXPECT_EQ(MacroChunkLength(kMacroImageMax, 75), 24u);
    EXPECT_EQ(MacroChunkLength(kMacroImageMax, 76), 0u);
}

}  // namespace
