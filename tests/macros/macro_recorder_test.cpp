// Recording live input into a macro's events: the pauses of each delay type,
// the group numbers, the 200-event limit that keeps room for the releases of
// held keys, and the releases added when recording ends.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "macros/macro_recorder.h"

namespace {

using T = MacroEventType;

// Builds a keyboard event: released becomes 1 or 0, and the key code and display name go in as
// given.
RawInputEvent Key(int code, const char* name, bool released)
{
    return {kRawKeyboardKey, released ? 1 : 0, code, name};
}

// Builds a mouse button event the same way, with the button bit in the code field.
RawInputEvent Button(int bit, const char* name, bool released)
{
    return {kRawMouseButton, released ? 1 : 0, bit, name};
}

// What a list of events says, in the page's words: "↓  A", " -   120 ms".
std::vector<std::string> Texts(const std::vector<MacroEventItem>& events)
{
    std::vector<std::string> texts;
    for (const MacroEventItem& item : events)
        texts.push_back(item.text);
    return texts;
}

// Builds count pause events of 10 ms each, numbered 1 to count. The tests use them as a macro's
// existing events so that recording starts near the event limit.
std::vector<MacroEventItem> Filler(size_t count)
{
    std::vector<MacroEventItem> events;
    for (size_t i = 0; i < count; ++i)
        events.push_back({PauseText(10), static_cast<int>(T::Pause), 10, static_cast<uint32_t>(i + 1)});
    return events;
}

// One delay type, its fixed pause in ms, and the texts Finish should return.
struct PauseCase {
    const char* name;
    int delay_type;
    int fixed;
    std::vector<std::string> expected;
};

TEST(MacroRecorderTest, EachDelayTypePutsItsPausesBetweenTheEvents)
{
    // A at 1000, A released 120 ms later, a click 20 s later.
    const PauseCase cases[] = {
        {"none", kDelayNone, 10, {"↓  A", "↑  A", "↓  LB", "↑  LB"}},
        {"measured: none before the first, at most 15 s",
         kDelayMeasured,
         10,
         {"↓  A", " -   120 ms", "↑  A", " -   15000 ms", "↓  LB", " -   5 ms", "↑  LB"}},
        {"fixed: before every event, the first too",
         kDelayFixed,
         250,
         {" -   250 ms", "↓  A", " -   250 ms", "↑  A", " -   250 ms", "↓  LB", " -   250 ms", "↑  LB"}},
        {"fixed, clamped to 10 ms", kDelayFixed, 3, {" -   10 ms", "↓  A", " -   10 ms", "↑  A", " -   10 ms", "↓  LB",
                                                     " -   10 ms", "↑  LB"}},
    };
    // Measured pauses are tick differences: 1120 - 1000 = 120; 21120 - 1120 = 20000, which is cut
    // to 15000; 21125 - 21120 = 5, which stays as it is. A fixed pause of 3 is raised to 10.
    for (const PauseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The start tick equals the first press's time, and no measured pause is recorded before
        // the first event.
        MacroRecorder recorder(7, {}, c.delay_type, c.fixed, 1000);
        EXPECT_EQ(recorder.Add(Key('A', "A", false), 1000), MacroRecorder::Outcome::Added);
        EXPECT_EQ(recorder.Add(Key('A', "A", true), 1120), MacroRecorder::Outcome::Added);
        EXPECT_EQ(recorder.Add(Button(kMacroLeft, "LB", false), 21120), MacroRecorder::Outcome::Added);
        EXPECT_EQ(recorder.Add(Button(kMacroLeft, "LB", true), 21125), MacroRecorder::Outcome::Added);
        const std::vector<MacroEventItem> events = recorder.Finish();
        EXPECT_EQ(Texts(events), c.expected);
        // Whatever the delay type, each pause's text must match its value.
        for (const MacroEventItem& item : events) {
            if (item.type == static_cast<int>(T::Pause)) {
                EXPECT_EQ(item.text, PauseText(item.value));
            }
        }
    }
}

TEST(MacroRecorderTest, EventsCarryTypeCodeAndAGroupOfTheirOwnAndAddToTheMacrosEvents)
{
    std::vector<MacroEventItem> before = {{PressText("B"), static_cast<int>(T::KeyDown), 'B', 5001},
                                          {ReleaseText("B"), static_cast<int>(T::KeyUp), 'B', 5002}};
    // The start tick is 5000 and the existing events hold 5001 and 5002. The Add times 10 to 40 do
    // not feed the numbering, and with no delay no pauses come between the events.
    MacroRecorder recorder(7, before, kDelayNone, 10, 5000);
    recorder.Add(Key(0xA0, "Shift", false), 10);
    recorder.Add(Button(kMacroRight, "RB", false), 20);
    recorder.Add(Button(kMacroRight, "RB", true), 30);
    recorder.Add(Key(0xA0, "Shift", true), 40);
    const std::vector<MacroEventItem> events = recorder.Finish();
    // Two kept events plus four recorded ones. Finish adds no releases, because Shift and RB were
    // both released.
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0], before[0]);
    EXPECT_EQ(events[1], before[1]);
    const std::vector<std::pair<T, int>> kinds = {
        {T::KeyDown, 0xA0}, {T::MouseDown, kMacroRight}, {T::MouseUp, kMacroRight}, {T::KeyUp, 0xA0}};
    // Keyboard events carry the key code as their value and mouse events carry the button bit.
    for (size_t i = 0; i < kinds.size(); ++i) {
        EXPECT_EQ(events[i + 2].type, static_cast<int>(kinds[i].first)) << i;
        EXPECT_EQ(events[i + 2].value, kinds[i].second) << i;
    }
    // Counted on from the start tick, past the numbers the macro already uses.
    EXPECT_EQ(events[2].timestamp, 5003u);
    // Each recorded event takes the next number: 5003, 5004, 5005, 5006.
    EXPECT_EQ(events[3].timestamp, 5004u);
    EXPECT_EQ(events[5].timestamp, 5006u);
}

TEST(MacroRecorderTest, RepeatsReleasesOfKeysHeldBeforeAndNamelessEventsAreNotRecorded)
{
    // Each of these comes back as Ignored: a repeat, a release with no recorded press, a nameless
    // key, the release of the starting click, and another device.
    MacroRecorder recorder(7, {}, kDelayMeasured, 10, 0);
    const RawInputEvent ignored[] = {
        {kRawNothing, 0, 'A', "A"},       // a repeat
        Key('C', "C", true),             // pressed before recording began
        Key('D', "", false),             // a key without a name
        Button(kMacroLeft, "LB", true),  // the release of the click that started recording
        {kRawOtherDevice, 0, 1, "x"},
    };
    for (const RawInputEvent& event : ignored)
        EXPECT_EQ(recorder.Add(event, 100), MacroRecorder::Outcome::Ignored) << event.name;
    // Under measured delay no pause comes before the first recorded event, so only the press
    // shows.
    recorder.Add(Key('A', "A", false), 200);
    // Held: the second press is the same key still down.
    EXPECT_EQ(recorder.Add(Key('A', "A", false), 300), MacroRecorder::Outcome::Ignored);
    EXPECT_EQ(Texts(recorder.Events()), std::vector<std::string>{"↓  A"});
}

TEST(MacroRecorderTest, MeasuredPausesAreRightAcrossTheTickCountsWrap)
{
    // The start tick and the first press sit 16 ticks before the 32-bit count wraps.
    MacroRecorder recorder(7, {}, kDelayMeasured, 10, 0xFFFFFFF0u);
    recorder.Add(Key('A', "A", false), 0xFFFFFFF0u);
    recorder.Add(Key('A', "A", true), 0x00000020u);
    const std::vector<MacroEventItem> events = recorder.Finish();
    ASSERT_EQ(events.size(), 3u);
    // The release comes 0x10 ticks to reach the wrap plus 0x20 after it. Unsigned subtraction
    // gives 0x30, which is 48 ms, not a huge value.
    EXPECT_EQ(events[1].value, 0x30);
    // The group numbers wrap too, and stay distinct.
    EXPECT_NE(events[0].timestamp, events[1].timestamp);
    EXPECT_NE(events[1].timestamp, events[2].timestamp);
}

TEST(MacroRecorderTest, FinishReleasesWhatIsStillHeldLatestFirst)
{
    MacroRecorder recorder(7, {}, kDelayNone, 10, 0);
    recorder.Add(Key(0xA2, "Ctrl", false), 1);
    recorder.Add(Button(kMacroMiddle, "MB", false), 2);
    recorder.Add(Key('X', "X", false), 3);
    recorder.Add(Key('X', "X", true), 4);
    // X was pressed and released, so only Ctrl and MB are still held.
    EXPECT_EQ(recorder.HeldCount(), 2u);
    // Releases come in reverse press order, MB before Ctrl, so nested holds unwind inside out.
    EXPECT_EQ(Texts(recorder.Finish()),
              (std::vector<std::string>{"↓  Ctrl", "↓  MB", "↓  X", "↑  X", "↑  MB", "↑  Ctrl"}));
    // Finish clears the held set as it adds the releases.
    EXPECT_EQ(recorder.HeldCount(), 0u);
}

// Events already in the macro, the delay type, and what the press added before Finish's release.
struct LimitCase {
    const char* name;
    size_t before;
    int delay_type;
    std::vector<std::string> added;  // what the first press added
};

TEST(MacroRecorderTest, TheLimitKeepsRoomForTheReleasesOfHeldKeys)
{
    // The limit is 200. 198 + a press + its release = 200 fits, while 199 + 2 = 201 does not. A
    // fixed delay puts a pause first, so 198 + 3 = 201 is refused and 197 + 3 = 200 fits.
    const LimitCase cases[] = {
        // A press needs itself and its release.
        {"198 and a press: room for both", 198, kDelayNone, {"↓  A"}},
        {"199 and a press: no room for its release", 199, kDelayNone, {}},
        {"198 and a pause before a press: no room", 198, kDelayFixed, {}},
        {"197 and a pause before a press", 197, kDelayFixed, {" -   10 ms", "↓  A"}},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        MacroRecorder recorder(7, Filler(c.before), c.delay_type, 10, 1000);
        const MacroRecorder::Outcome outcome = recorder.Add(Key('A', "A", false), 1000);
        const std::vector<MacroEventItem> events = recorder.Finish();
        // Even with the release Finish adds, the list never goes past kMaxMacroEvents.
        EXPECT_LE(events.size(), static_cast<size_t>(kMaxMacroEvents));
        // Full either way: nothing more fits after the release.
        EXPECT_EQ(outcome, MacroRecorder::Outcome::Full);
        EXPECT_TRUE(recorder.IsFull());
        // Only the events after the filler are compared, because the filler stays in front
        // unchanged.
        std::vector<std::string> added = Texts(std::vector<MacroEventItem>(events.begin() + c.before, events.end()));
        // A press that fitted is followed by the release Finish added.
        if (!c.added.empty()) {
            ASSERT_EQ(added.back(), "↑  A");
            added.pop_back();
        }
        EXPECT_EQ(added, c.added);
    }
}

TEST(MacroRecorderTest, AMacroWithoutRoomForOnePressAndItsReleaseIsFullFromTheStart)
{
    struct Case {
        size_t before;
        int delay_type;
        bool full;
    };
    // A macro is full from the start when before + 2, plus 1 for a fixed delay's pause, exceeds
    // 200. Measured delay adds no pause before the first event, so it behaves like none. 200
    // events is full whatever the delay, and 0 events with a fixed delay is not.
    const Case cases[] = {
        {198, kDelayNone, false},     {199, kDelayNone, true},  {198, kDelayMeasured, false},
        {199, kDelayMeasured, true},  {197, kDelayFixed, false}, {198, kDelayFixed, true},
        {200, kDelayNone, true},      {0, kDelayFixed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " events, delay type " << c.delay_type);
        MacroRecorder recorder(7, Filler(c.before), c.delay_type, 10, 1000);
        EXPECT_EQ(recorder.IsFull(), c.full);
        const MacroRecorder::Outcome outcome = recorder.Add(Key('A', "A", false), 1000);
        // When the macro is full the press is refused and Finish adds nothing. Otherwise the press
        // and its release are added.
        if (c.full) {
            EXPECT_EQ(outcome, MacroRecorder::Outcome::Full);
            EXPECT_EQ(recorder.Finish().size(), c.before);
        } else {
            EXPECT_NE(outcome, MacroRecorder::Outcome::Ignored);
            EXPECT_GT(recorder.Finish().size(), c.before);
        }
    }
}

TEST(MacroRecorderTest, HoldingKeysUpToTheLimitStopsWithEveryReleaseInside)
{
    // Starts 50 events short of the limit, with measured pauses between the recorded events.
    MacroRecorder recorder(7, Filler(150), kDelayMeasured, 10, 0);
    const char* names[] = {"A", "B", "C", "D", "E", "F", "G", "H"};
    uint32_t now = 100;
    MacroRecorder::Outcome outcome = MacroRecorder::Outcome::Added;
    // Presses without releases, pauses between them: the list fills with held keys.
    for (int round = 0; outcome != MacroRecorder::Outcome::Full && round < 100; ++round) {
        const int code = 'A' + round % 8;
        outcome = recorder.Add(Key(code, names[round % 8], round % 16 >= 8), now += 7);
    }
    ASSERT_EQ(outcome, MacroRecorder::Outcome::Full);
    const size_t held = recorder.HeldCount();
    ASSERT_GT(held, 0u);
    const size_t before = recorder.Events().size();
    const std::vector<MacroEventItem> events = recorder.Finish();
    // Finish adds exactly one release for each held key and still stays within the limit, because
    // room for those releases was kept.
    EXPECT_EQ(events.size(), before + held);
    EXPECT_LE(events.size(), static_cast<size_t>(kMaxMacroEvents));
    // Every press has its release after it.
    for (int code = 'A'; code <= 'H'; ++code) {
        int down = 0;
        for (const MacroEventItem& item : events) {
            if (item.value != code || item.type == static_cast<int>(T::Pause))
                continue;
            down += item.type == static_cast<int>(T::KeyDown) ? 1 : -1;
            EXPECT_GE(down, 0);
        }
        EXPECT_EQ(down, 0) << static_cast<char>(code);
    }
    // Once full, nothing more is taken.
    EXPECT_EQ(recorder.Add(Key('Z', "Z", false), now + 5), MacroRecorder::Outcome::Full);
}

}  // namespace
