// Report framing and exchange against the in-process virtual mouse, with a
// ManualClock so that every pause and time-out is checked to the millisecond.
#include "support/mouse_rig.h"

#include <gtest/gtest.h>

#include <numeric>
#include <stop_token>

using namespace qxtest;

namespace {

// Turns the logged request times into offsets from origin, so expected schedules read as
// milliseconds since the test began.
std::vector<uint32_t> Times(const std::vector<VirtualRequest>& requests, uint32_t origin)
{
    std::vector<uint32_t> times;
    for (const VirtualRequest& request : requests)
        times.push_back(request.at_ms - origin);
    return times;
}

TEST(Checksum, WiredReportSumsBytesFiveOn)
{
    WiredReport all_ff{};
    // Bytes 5 to 64 are 60 bytes of 0xFF, 15300 in all, which is 0xC4 modulo 256.
    std::fill(all_ff.begin() + 5, all_ff.end(), uint8_t{0xFF});
    all_ff[2] = 0x77;  // bytes before 5 do not count
    EXPECT_EQ(WiredChecksum(all_ff), 0xC4);
    EXPECT_EQ(WiredChecksum(WiredReport{}), 0x00);
}

TEST(Checksum, ReceiverPayloadSumsToA1)
{
    ReceiverReport payload{};
    payload[0] = 0xFF;
    payload[1] = 0xA2;  // 0x1A1 in all
    // ReceiverChecksum gives the byte that brings the whole payload to 0xA1 modulo 256; 0xFF +
    // 0xA2 = 0x1A1 already does, so it is 0x00.
    EXPECT_EQ(ReceiverChecksum(payload), 0x00);

    const ReceiverReport query = ReceiverStatusQuery();
    EXPECT_EQ((std::vector<uint8_t>(query.begin(), query.begin() + 4)), (std::vector<uint8_t>{0x01, 0x00, 0x81, 0x01}));
    // The query's checksum byte: 0x01 + 0x81 + 0x01 = 0x83, and 0x83 + 0x1E = 0xA1.
    EXPECT_EQ(query[63], 0x1E);
    EXPECT_EQ(std::accumulate(query.begin(), query.end(), 0u) % 256, 0xA1u);
}

class Transport : public ::testing::Test {
protected:
    void SetUp() override
    {
        mouse = rig.Mouse(VirtualKind::Cable);
        path = rig.Plug(mouse, "cable");
        rig.Scan();
        // t0 is taken after the scan, so only the exchange's own time counts; the default rig's
        // manual clock moves only when the code sleeps.
        t0 = rig.clock.NowMs();
    }

    VirtualRig rig;
    std::shared_ptr<VirtualMouse> mouse;
    std::string path;
    uint32_t t0 = 0;
};

TEST_F(Transport, AnswerIsReadIntoTheBufferWithoutItsReportId)
{
    WiredReport report = Command(0x0E, 0xA5, {0x2E, 0x00, 0x00, 0x02});
    // The transport fills byte 4 with the checksum before writing.
    ASSERT_TRUE(SendWiredCommand(*rig.manager, report));
    // The answer lands from byte 0 on with its report id stripped, while the write went out as 65
    // bytes.
    EXPECT_EQ(report[0], kAnswerMark);
    EXPECT_EQ(report[1], 0x0E);
    const auto writes = rig.Writes(path);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].bytes.size(), 65u);
    EXPECT_EQ(writes[0].bytes[4], 0x30);  // 0x2E + 0x02, filled in by the transport
    // An answer that is ready at once costs no time: no pause comes before or after it.
    EXPECT_EQ(rig.clock.NowMs(), t0);
}

TEST_F(Transport, DeviceThatNeverAnswersFailsAfterThreeReadsOfOneSecond)
{
    mouse->SetFaults({.no_answer = true});
    WiredReport report = Command(0x30);
    // The buffer a failed send leaves is the request with the checksum the transport wrote into
    // byte 4.
    const WiredReport request = [&] { WiredReport r = report; r[4] = WiredChecksum(r); return r; }();
    EXPECT_FALSE(SendWiredCommand(*rig.manager, report));
    // Read 1000, pause 100, read 1000, pause 1000, read 1000.
    EXPECT_EQ(Times(rig.Writes(path), t0), (std::vector<uint32_t>{0, 1100, 3100}));
    // The third read's 1000 ms ends the exchange at 4100 ms; no pause follows the last read.
    EXPECT_EQ(rig.clock.NowMs() - t0, 4100u);
    EXPECT_EQ(report, request) << "nothing was read: the buffer keeps the request";
}

TEST_F(Transport, RetriedRequestCarriesTheSameBytes)
{
    mouse->SetFaults({.wrong_mark = 1});
    WiredReport report = Command(0x08, 0xA5, {0x20, 0x00, 0x00, 0x03});
    ASSERT_TRUE(SendWiredCommand(*rig.manager, report));
    const auto writes = rig.Writes(path);
    ASSERT_EQ(writes.size(), 2u);
    // A retry resends the very bytes of the first write, checksum included.
    EXPECT_EQ(writes[0].bytes, writes[1].bytes);
    // A wrong mark is a refused answer: the retry follows after 100 ms, not after the time-out.
    EXPECT_EQ(Times(writes, t0), (std::vector<uint32_t>{0, 100}));
    EXPECT_EQ(report[0], kAnswerMark);
}

TEST_F(Transport, FailureLeavesTheLastReportReadInTheBuffer)
{
    mouse->SetFaults({.wrong_mark = -1});
    WiredReport report = Command(0x0E, 0xA5, {0x2E});
    EXPECT_FALSE(SendWiredCommand(*rig.manager, report));
    // Three writes, each answered with the wrong mark, then the send gives up.
    EXPECT_EQ(rig.Writes(path).size(), 3u);
    EXPECT_EQ(report[0], kRequestMark) << "the wrong mark of the last answer";
    EXPECT_EQ(report[1], 0x0E);
    EXPECT_EQ(report[64], 0x00) << "zero-padded after the 64 bytes read";
}

TEST_F(Transport, AnswerOnlyAtTheNthTry)
{
    struct Case {
        int answer_after;
        bool success;
        std::vector<uint32_t> writes;
    };
    // answer_after is the try that gets an answer; a fourth try never comes, so 4 fails after the
    // same three writes as 3.
    const Case cases[] = {
        {2, true, {0, 1100}},
        {3, true, {0, 1100, 3100}},
        {4, false, {0, 1100, 3100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer_after);
        // Each case gets its own rig, so the clock and the write log start fresh; the fixture's
        // rig is unused here.
        VirtualRig local;
        auto m = local.Mouse(VirtualKind::Cable);
        m->SetFaults({.answer_after = c.answer_after});
        const std::string p = local.Plug(m, "cable");
        local.Scan();
        const uint32_t start = local.clock.NowMs();
        WiredReport report = Command(0x30);
        EXPECT_EQ(SendWiredCommand(*local.manager, report), c.success);
        EXPECT_EQ(Times(local.Writes(p), start), c.writes);
    }
}

TEST_F(Transport, RefusedWriteIsTriedOnceMoreAfterTenMilliseconds)
{
    mouse->SetFaults({.refuse_writes = 1});
    WiredReport report = Command(0x30);
    EXPECT_TRUE(SendWiredCommand(*rig.manager, report));
    const auto writes = rig.Writes(path);
    ASSERT_EQ(writes.size(), 2u);
    // The refused write is logged with result -1 and tried again 10 ms later, where it is taken
    // and answered.
    EXPECT_EQ(writes[0].result, -1);
    EXPECT_EQ(Times(writes, t0), (std::vector<uint32_t>{0, 10}));

    mouse->SetFaults({.refuse_writes = 2});
    const uint32_t t1 = rig.clock.NowMs();
    EXPECT_FALSE(SendWiredCommand(*rig.manager, report));
    // Two more writes, both refused: 2 from the first send plus 2 here.
    EXPECT_EQ(rig.Writes(path).size(), 4u);
    EXPECT_EQ(rig.clock.NowMs() - t1, 10u) << "no read after a write that was never taken";
}

TEST_F(Transport, NotificationDuringAnExchangeIsKeptForThePoll)
{
    mouse->SetFaults({.latency_ms = 5});
    // Arrives after the write began and before the answer (ready at 10 ms).
    rig.backend->PushInputReport(path, VirtualMouse::Notification(0x10, 3, 4), 2);
    WiredReport report = Command(0x30);
    ASSERT_TRUE(SendWiredCommand(*rig.manager, report));
    EXPECT_EQ(report[0], kAnswerMark);
    EXPECT_EQ(report[1], 0x30);
    EXPECT_EQ(rig.clock.NowMs() - t0, 10u);

    std::array<uint8_t, 21> poll{};
    ASSERT_EQ(ReadInputReport(*rig.manager, poll, 1000), 21);
    EXPECT_EQ(poll[0], kAnswerMark);
    EXPECT_EQ(poll[1], kNotificationMark);
    EXPECT_EQ(poll[8], 0x10) << "report byte 9, the kind";
    EXPECT_EQ(poll[9], 3);
    EXPECT_EQ(poll[10], 4);
    EXPECT_EQ(rig.clock.NowMs() - t0, 10u) << "served from the kept queue without waiting";
}

TEST_F(Transport, WaitingReportsAreDrainedBeforeACommandButNotificationsKept)
{
    std::vector<uint8_t> stale(65, 0);
    stale[1] = kAnswerMark;
    stale[2] = 0x30;  // an old answer to the same code must not pass for the new one
    // The stale answer waits first, then a notification; with no_answer set, the only answer
    // carrying code 0x30 is the stale one.
    rig.backend->PushInputReport(path, stale);
    rig.backend->PushInputReport(path, VirtualMouse::Notification(0xD0, 80, 1));
    mouse->SetFaults({.no_answer = true});
    WiredReport report = Command(0x30);
    // Fails: the stale answer was drained before the write and is not taken, so the reads find no
    // answer.
    EXPECT_FALSE(SendWiredCommand(*rig.manager, report));

    std::array<uint8_t, 21> poll{};
    ASSERT_GT(ReadInputReport(*rig.manager, poll, 0), 0);
    EXPECT_EQ(poll[8], 0xD0);
    // Only the notification was kept; the drained answer is not served to the poll either.
    EXPECT_EQ(ReadInputReport(*rig.manager, poll, 0), 0);
}

TEST_F(Transport, LateAnswerToAnotherCommandIsNotTaken)
{
    mouse->SetFaults({.latency_ms = 5});
    std::vector<uint8_t> late(65, 0);
    late[1] = kAnswerMark;
    late[2] = 0x08;
    // Queued at 3 ms, before the real answer, with code 0x08 where the request has 0x0E.
    rig.backend->PushInputReport(path, late, 3);
    WiredReport report = Command(0x0E);
    ASSERT_TRUE(SendWiredCommand(*rig.manager, report));
    EXPECT_EQ(report[1], 0x0E);
    EXPECT_EQ(rig.Writes(path).size(), 1u) << "read on within the time-out, no retry";
}

TEST_F(Transport, ShortAnswerIsTakenAndTheRestZeroed)
{
    mouse->SetFaults({.short_answer = true});
    WiredReport report = Command(0x0E, 0xA5, std::vector<uint8_t>(60, 0x11));
    ASSERT_TRUE(SendWiredCommand(*rig.manager, report));
    EXPECT_EQ(report[0], kAnswerMark);
    // The request carried 0x11 payload bytes; after the short answer every byte from 8 on is 0, so
    // no request bytes survive past what was read.
    EXPECT_TRUE(std::all_of(report.begin() + 8, report.end(), [](uint8_t b) { return b == 0; }));
}

TEST_F(Transport, BadChecksumOnTheWireGetsNoAnswer)
{
    // The transport always fills the checksum, so send a raw report past it.
    auto handle = rig.manager->CurrentDevice();
    ASSERT_TRUE(handle);
    WiredReport raw = Command(0x30, 0xA5, {0x01});
    // The right checksum would be 0x01, the sum of bytes 5 on; 0x02 is off by one.
    raw[4] = 0x02;
    ASSERT_EQ(handle->Device().Write(raw), 65);
    std::array<uint8_t, 65> in{};
    // The mouse drops the report: a 100 ms read gets nothing.
    EXPECT_EQ(handle->Device().Read(in, 100), 0);
}

TEST_F(Transport, MouseThatVanishesMidExchangeFailsWithoutHanging)
{
    mouse->SetFaults({.vanish_after = 1});
    WiredReport report = Command(0x30);
    EXPECT_FALSE(SendWiredCommand(*rig.manager, report));
    // The failed reads return at once; the resend after 100 ms is refused,
    // and once more 10 ms later, which ends the exchange.
    EXPECT_EQ(rig.clock.NowMs() - t0, 110u);
    rig.Scan();
    // Once a scan no longer finds the vanished mouse, every operation fails at once, and the poll
    // returns -1 rather than 0.
    EXPECT_TRUE(rig.manager->Snapshot().devices.empty());
    EXPECT_EQ(rig.manager->GetLinkState(), LinkState::None);
    EXPECT_FALSE(SendWiredCommand(*rig.manager, report));
    std::array<uint8_t, 21> poll{};
    EXPECT_EQ(ReadInputReport(*rig.manager, poll, 1000), -1);
}

// A clock that asks the worker to stop once a moment has passed.
class StoppingClock : public ManualClock {
public:
    StoppingClock(std::stop_source source, uint32_t stop_at) : source_(std::move(source)), stop_at_(stop_at) {}
    void SleepMs(uint32_t ms) override
    {
        ManualClock::SleepMs(ms);
        // The stop is asked for only after the sleep that reaches stop_at, so the sleep that
        // crosses that moment still runs in full.
        if (NowMs() >= stop_at_)
            source_.request_stop();
    }

private:
    std::stop_source source_;
    uint32_t stop_at_;
};

TEST(TransportStop, StopRequestEndsTheWaitsEarly)
{
    std::stop_source source;
    // Stop at 2500 ms, during the second 1000 ms read, which starts at 1100.
    StoppingClock clock(source, 1000 + 1500);
    VirtualRig rig(&clock);
    auto mouse = rig.Mouse(VirtualKind::Cable);
    mouse->SetFaults({.no_answer = true});
    rig.Plug(mouse, "cable");
    rig.Scan();
    WiredReport report = Command(0x30);
    EXPECT_FALSE(SendWiredCommand(*rig.manager, report, source.get_token()));
    EXPECT_LE(clock.NowMs(), 1000u + 1500u + 50u) << "ends within one wait slice of the stop";

    std::array<uint8_t, 21> poll{};
    const uint32_t before = clock.NowMs();
    // With the token already stopped the poll returns -1 and spends no time.
    EXPECT_EQ(ReadInputReport(*rig.manager, poll, 1000, source.get_token()), -1);
    EXPECT_EQ(clock.NowMs(), before);
}

TEST(TransportWithoutDevice, EveryOperationFailsAtOnce)
{
    struct Case {
        const char* name;
        std::vector<VirtualKind> kinds;
        bool scan;
    };
    // In each case the manager has no device it sends to, so every call must fail without a write
    // and without the clock moving.
    const Case cases[] = {
        {"no scan yet", {VirtualKind::Cable}, false},
        {"nothing plugged", {}, true},
        {"Bluetooth only", {VirtualKind::Bluetooth}, true},
        {"receiver with the mouse off", {VirtualKind::ReceiverOffline}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualRig rig;
        std::vector<std::string> paths;
        for (VirtualKind kind : c.kinds)
            paths.push_back(rig.Plug(rig.Mouse(kind), VirtualKindName(kind)));
        if (c.scan)
            rig.Scan();
        const uint32_t before = rig.clock.NowMs();
        size_t writes_before = 0;
        for (const auto& p : paths)
            writes_before += rig.Writes(p).size();

        WiredReport report = Command(0x30);
        EXPECT_FALSE(SendWiredCommand(*rig.manager, report));
        std::array<uint8_t, 21> poll{};
        EXPECT_EQ(ReadInputReport(*rig.manager, poll, 1000), -1);
        std::string text = "x";
        EXPECT_FALSE(ReadVersionText(*rig.manager, VersionKind::Mouse, text));
        // A failed version read still sets the text to 0.0.0, replacing what was there.
        EXPECT_EQ(text, "0.0.0");

        size_t writes_after = 0;
        for (const auto& p : paths)
            writes_after += rig.Writes(p).size();
        EXPECT_EQ(writes_after, writes_before);
        EXPECT_EQ(rig.clock.NowMs(), before);
    }
}

TEST(InputReport, TimesOutAfterItsTimeAndCutsToTheLength)
{
    VirtualRig rig;
    const std::string path = rig.Plug(rig.Mouse(VirtualKind::Cable), "cable");
    rig.Scan();
    std::array<uint8_t, 21> poll{};
    const uint32_t t0 = rig.clock.NowMs();
    EXPECT_EQ(ReadInputReport(*rig.manager, poll, 1000), 0);
    // Nothing queued: the poll waits its full 1000 ms and returns 0.
    EXPECT_EQ(rig.clock.NowMs() - t0, 1000u);

    // Due 300 ms after this push, at 1300 ms from t0; the poll returns 21, the length of its
    // buffer.
    rig.backend->PushInputReport(path, VirtualMouse::Notification(0x11, 9, 0), 300);
    EXPECT_EQ(ReadInputReport(*rig.manager, poll, 1000), 21);
    EXPECT_EQ(rig.clock.NowMs() - t0, 1300u);
    EXPECT_EQ(poll[9], 9);
}

TEST(ReceiverExchange, StatusQueryAnswerAndTiming)
{
    VirtualRig rig;
    const std::string path = rig.Plug(rig.Mouse(VirtualKind::Receiver), "receiver");
    auto device = rig.backend->Open(path);
    ASSERT_TRUE(device);
    // The exchange is driven on a handle opened straight from the backend, with no scan and no
    // manager.
    HidHandle handle(std::move(device), path);
    // A notification that waits in the queue is not the answer: kept for the poll.
    rig.backend->PushInputReport(path, VirtualMouse::Notification(0x11, 4, 0));
    ReceiverReport payload = ReceiverStatusQuery();
    payload[63] = 0;  // filled in by the exchange
    const uint32_t t0 = rig.clock.NowMs();
    ASSERT_TRUE(ExchangeReceiverReport(handle, payload, rig.clock));
    EXPECT_EQ(payload[2], kReceiverStatusAnswer);
    EXPECT_EQ(payload[4] & 0x08, 0x08);
    // The answer's checksum also brings the payload to 0xA1 modulo 256.
    EXPECT_EQ(std::accumulate(payload.begin(), payload.end(), 0u) % 256, 0xA1u);
    // The queue is emptied without a wait (the query runs every two seconds
    // while idle), then the 16 ms pause.
    EXPECT_EQ(rig.clock.NowMs() - t0, 16u);
    // Payload byte 63 goes out as byte 64, after the report id, carrying the checksum 0x1E the
    // exchange filled back in.
    EXPECT_EQ(rig.Writes(path).at(0).bytes[64], 0x1E);
    std::vector<uint8_t> kept;
    ASSERT_TRUE(handle.TakeNotification(kept));
    EXPECT_EQ(kept[9], 4);
}

TEST(ReceiverExchange, ShortOrMissingAnswerFails)
{
    struct Case {
        const char* name;
        VirtualFaults faults;
        uint32_t elapsed;
    };
    const Case cases[] = {
        {"short answer", {.short_answer = true}, 16},
        // 16 + 200, then 200 + 100 more.
        {"no answer", {.no_answer = true}, 516},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualRig rig;
        auto mouse = rig.Mouse(VirtualKind::Receiver);
        mouse->SetFaults(c.faults);
        const std::string path = rig.Plug(mouse, "receiver");
        HidHandle handle(rig.backend->Open(path), path);
        ReceiverReport payload = ReceiverStatusQuery();
        const ReceiverReport sent = payload;
        const uint32_t t0 = rig.clock.NowMs();
        EXPECT_FALSE(ExchangeReceiverReport(handle, payload, rig.clock));
        // A failed exchange leaves the payload as it was sent.
        EXPECT_EQ(payload, sent);
        EXPECT_EQ(rig.clock.NowMs() - t0, c.elapsed);
    }
}

struct VersionCase {
    const char* name;
    VirtualKind kind;
    // 0 asks for the mouse's text, any other value for the receiver's.
    int asked;
    std::string stored;  // the text the mouse (or receiver) holds
    VirtualFaults faults;
    std::string expected;
    // How many GetFeature requests the read is expected to make.
    size_t gets;
};

TEST(VersionText, FeatureReportCases)
{
    // Every case expects true, even with no answer: only the text shows a failed read, which stays
    // 0.0.0. Byte 0xE9 in Windows-1252 comes back as the UTF-8 pair C3 A9.
    const VersionCase cases[] = {
        {"mouse text", VirtualKind::Cable, 0, "1.0.3", {}, "1.0.3", 1},
        {"length 0 stays 0.0.0, no second try", VirtualKind::Cable, 0, "", {}, "0.0.0", 1},
        {"longer than the report: 18 characters", VirtualKind::Cable, 0, "V1.2.3-build-0042-extra-long", {},
         "V1.2.3-build-0042-", 1},
        {"Windows-1252 text", VirtualKind::Cable, 0, "v\xE9 1", {}, "v\xC3\xA9 1", 1},
        {"receiver text", VirtualKind::Receiver, 1, "2.1.0", {}, "2.1.0", 1},
        {"second receiver kind", VirtualKind::Receiver3, 3, "3.0.1", {}, "3.0.1", 1},
        {"no answer: ten tries", VirtualKind::Cable, 0, "1.0.3", {.no_answer = true}, "0.0.0", 10},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualRig rig;
        auto mouse = rig.Mouse(c.kind);
        mouse->WithMemory([&](VirtualMouseMemory& memory) {
            (c.asked == 0 ? memory.mouse_version : memory.receiver_version) = c.stored;
        });
        const std::string path = rig.Plug(mouse, "mouse");
        rig.Scan();
        // The SetFaults settings apply only after the scan, so the scan runs against a mouse that
        // answers.
        mouse->SetFaults(c.faults);
        const uint32_t t0 = rig.clock.NowMs();
        std::string text;
        EXPECT_TRUE(ReadVersionText(*rig.manager, static_cast<VersionKind>(c.asked), text));
        EXPECT_EQ(text, c.expected);

        std::vector<VirtualRequest> gets;
        for (const VirtualRequest& r : rig.backend->Requests(path)) {
            if (r.kind == VirtualRequest::Kind::SendFeature) {
                ASSERT_EQ(r.bytes.size(), kVersionReportSize);
                EXPECT_EQ(r.bytes[0], kVersionReportId);
                EXPECT_EQ(r.bytes[1], 0x04);
                // Each version request is kVersionReportSize bytes, with 0x04 in byte 1 and, in
                // byte 2, 0x00 for the mouse or 0xAA for a receiver.
                EXPECT_EQ(r.bytes[2], c.asked == 0 ? 0x00 : 0xAA);
            }
            if (r.kind == VirtualRequest::Kind::GetFeature)
                gets.push_back(r);
        }
        EXPECT_EQ(gets.size(), c.gets);
        // Ten gets 10 ms apart put the first at 0 and the last at 90 ms.
        if (c.gets == 10) {
            EXPECT_EQ(gets.back().at_ms - t0, 90u) << "10 ms between tries";
        }
    }
}

}  // namespace
