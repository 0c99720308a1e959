// The audio callback's cases as one table: playback, position, input choice,
// mute; then resets and mono metering.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <thread>

#include "ostrel-plugin/standalone_mode.hpp"
#include "ostrel-plugin/test_rig.hpp"
#include "tests/support/temp_home.hpp"

namespace ostrel {
namespace {

// Main, aux and file samples differ by sign and offset per channel and index, so a wrong source or
// channel shows up in the comparison.
float main_in(std::size_t c, std::size_t i) { return 0.1f * (c + 1) + 0.001f * i; }
float aux_in(std::size_t c, std::size_t i) { return -0.2f * (c + 1) - 0.001f * i; }
StereoFrame file_frame(std::size_t i) { return {0.3f + 0.0001f * i, -0.4f - 0.0001f * i}; }

// What the main buffer must hold after the block.
enum class Out { Input, Silence, File };
// Which signal the ring must receive: main, aux, the file's output, or none.
enum class Metered { Main, Aux, File, Nothing };

struct Case {
    const char* name;
    bool standalone;
    std::size_t channels;  // main buffer channels
    bool aux;
    std::int32_t analyze;
    // Empty means no buffer is loaded at all.
    std::optional<std::size_t> file_frames;  // a loaded buffer of this length
    bool playing;
    std::uint64_t start;  // playback position before the block
    bool mute;
    fw::Transport transport;
    // Expected:
    Out out;
    Metered metered;
    bool playing_after;
    std::uint64_t position_after;
    // Expected seconds in the play-position cell.
    double position_cell;  // NaN: not-a-number
};

constexpr std::uint32_t kBlock = 64;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A transport that is playing, with the given position fields and a sample rate of 48000, so
// samples convert to seconds (96000 gives 2 s).
fw::Transport rolling(std::optional<double> s, std::optional<std::int64_t> samples,
                      std::optional<double> beats, std::optional<double> tempo) {
    fw::Transport t;
    t.playing = true;
    t.pos_seconds = s;
    t.pos_samples = samples;
    t.pos_beats = beats;
    t.tempo = tempo;
    t.sample_rate = 48000.0f;
    return t;
}

// Default transport: not playing, so a plug-in host yields NaN.
const fw::Transport kStopped{};
const fw::Transport kAt2s = rolling(2.0, std::nullopt, std::nullopt, std::nullopt);

// clang-format off
const Case kCases[] = {
    {"live input passes through", true, 2, true, 0, {}, false, 0, false, kAt2s,
     Out::Input, Metered::Main, false, 0, 2.0},
    {"muted live input is silent but metered", true, 2, true, 0, {}, false, 0, true, kAt2s,
     Out::Silence, Metered::Main, false, 0, 2.0},
    {"playing file replaces the input", true, 2, true, 0, 1000, true, 100, true, kAt2s,
     Out::File, Metered::File, true, 164, 164 / 48000.0},
    {"file shorter than the block stops at its end, unmuted", true, 2, false, 0, 120, true, 100, true, kAt2s,
     Out::File, Metered::File, false, 120, 120 / 48000.0},
    {"paused file: input passes, position is the file's", true, 2, false, 0, 1000, false, 480, false, kAt2s,
     Out::Input, Metered::Main, false, 480, 0.01},
    {"paused file with mute: silent", true, 2, false, 0, 1000, false, 480, true, kAt2s,
     Out::Silence, Metered::Main, false, 480, 0.01},
    {"sidechain chosen and present", true, 2, true, 1, {}, false, 0, false, kAt2s,
     Out::Input, Metered::Aux, false, 0, 2.0},
    {"sidechain chosen, none in the layout: main is metered", true, 2, false, 1, {}, false, 0, false, kAt2s,
     Out::Input, Metered::Main, false, 0, 2.0},
    {"sidechain metered while the file is heard", true, 2, true, 1, 1000, true, 0, false, kAt2s,
     Out::File, Metered::Aux, true, 64, 64 / 48000.0},
    {"mono output gets the file's mean", true, 1, false, 0, 1000, true, 0, false, kAt2s,
     Out::File, Metered::File, true, 64, 64 / 48000.0},
    {"four channels: right in channels 2 to 4", true, 4, false, 0, 1000, true, 0, false, kAt2s,
     Out::File, Metered::File, true, 64, 64 / 48000.0},
    {"no main channels: the file still advances", true, 0, false, 0, 1000, true, 0, false, kAt2s,
     Out::Input, Metered::Nothing, true, 64, 64 / 48000.0},
    {"plug-in host: no playback, no mute", false, 2, false, 0, 1000, true, 0, true, kAt2s,
     Out::Input, Metered::Main, true, 0, 2.0},
    {"plug-in host, stopped transport: NaN", false, 2, false, 0, {}, false, 0, false, kStopped,
     Out::Input, Metered::Main, false, 0, kNaN},
    {"transport position from samples", false, 2, false, 0, {}, false, 0, false,
     rolling(std::nullopt, 96000, std::nullopt, std::nullopt),
     Out::Input, Metered::Main, false, 0, 2.0},
    {"transport position from beats and tempo", false, 2, false, 0, {}, false, 0, false,
     rolling(std::nullopt, std::nullopt, 6.0, 120.0),
     Out::Input, Metered::Main, false, 0, 3.0},
    {"transport playing without a position: NaN", false, 2, false, 0, {}, false, 0, false,
     rolling(std::nullopt, std::nullopt, 6.0, std::nullopt),
     Out::Input, Metered::Main, false, 0, kNaN},
};
// clang-format on

class ProcessBlockCase : public ::testing::TestWithParam<Case> {
  protected:
    // The mode is a process-wide flag; clearing it keeps later tests in plug-in mode.
    void TearDown() override { standalone_mode = false; }
    test::TempHome home_;
};

// Builds the expected output from the case. For a file, it reads the frame at start plus i, with
// silence past the file's end, so the 120-frame case expects zeros from sample 20 on.
float expected_out(const Case& k, std::size_t c, std::size_t i) {
    switch (k.out) {
        case Out::Input:
            return main_in(c, i);
        case Out::Silence:
            return 0.0f;
        case Out::File:
            break;
    }
    const std::size_t f = k.start + i;
    const StereoFrame fr = f < *k.file_frames ? file_frame(f) : StereoFrame{0.0f, 0.0f};
    // The mono rule mirrors the mean of left and right used in playback.
    if (k.channels == 1) return (fr[0] + fr[1]) * 0.5f;
    // Channel 0 is left; every other channel is right, which covers the four-channel case.
    return c == 0 ? fr[0] : fr[1];
}

// Loads inputs, buffer, flags and the analyze choice, runs one block, then checks the output
// samples, the playback state, the position cell, the ring and the meter's channel count.
TEST_P(ProcessBlockCase, Block) {
    const Case& k = GetParam();
    standalone_mode = k.standalone;
    test::Rig rig;
    rig.shape(k.channels, k.aux, kBlock);
    for (std::size_t c = 0; c < rig.main.size(); ++c)
        for (std::size_t i = 0; i < kBlock; ++i) rig.main[c][i] = main_in(c, i);
    for (std::size_t c = 0; c < rig.aux.size(); ++c)
        for (std::size_t i = 0; i < kBlock; ++i) rig.aux[c][i] = aux_in(c, i);
    if (k.file_frames) {
        auto buf = std::make_shared<PlaybackBuffer>();
        for (std::size_t i = 0; i < *k.file_frames; ++i) buf->frames.push_back(file_frame(i));
        rig.p.playback->buffer.store(std::move(buf));
    }
    rig.p.playback->playing.store(k.playing);
    // Start positions come from the table, such as 100 frames, which reaches 164 after a 64-frame
    // block.
    rig.p.playback->position.store(k.start);
    rig.p.monitor_mute->store(k.mute);
    rig.p.params->analyze.set_value(k.analyze);

    EXPECT_EQ(rig.run(k.transport), fw::ProcessStatus::Normal);

    for (std::size_t c = 0; c < rig.main.size(); ++c)
        for (std::size_t i = 0; i < kBlock; ++i)
            ASSERT_EQ(rig.main[c][i], expected_out(k, c, i)) << "channel " << c << " sample " << i;
    EXPECT_EQ(rig.p.playback->playing.load(), k.playing_after);
    EXPECT_EQ(rig.p.playback->position.load(), k.position_after);
    const double cell = rig.p.play_position->load();
    // NaN never compares equal, so it is checked with isnan.
    if (std::isnan(k.position_cell))
        EXPECT_TRUE(std::isnan(cell)) << cell;
    else
        EXPECT_DOUBLE_EQ(cell, k.position_cell);

    const auto ring = rig.drain_ring();
    if (k.metered == Metered::Nothing) {
        EXPECT_TRUE(ring.empty());
        return;
    }
    // Every metered frame of the block must reach the ring.
    ASSERT_EQ(ring.size(), kBlock);
    for (std::size_t i = 0; i < kBlock; ++i) {
        StereoFrame want{};
        if (k.metered == Metered::Aux) want = {aux_in(0, i), aux_in(1, i)};
        if (k.metered == Metered::Main)
            want = k.channels == 1 ? StereoFrame{main_in(0, i), main_in(0, i)}
                                   : StereoFrame{main_in(0, i), main_in(1, i)};
        // A playing file is metered as the values written to the output, taken from channels 0 and
        // 1.
        if (k.metered == Metered::File)
            want = k.channels == 1 ? StereoFrame{expected_out(k, 0, i), expected_out(k, 0, i)}
                                   : StereoFrame{expected_out(k, 0, i), expected_out(k, 1, i)};
        ASSERT_EQ(ring[i], want) << "frame " << i;
    }
    // The meter is mono only for a one-channel main input; the stereo sidechain always makes it
    // stereo.
    EXPECT_EQ(rig.p.meter.channels, k.channels == 1 && k.metered != Metered::Aux ? 1 : 2);
}

// Turns each case name into a valid test name by replacing anything not alphanumeric with an
// underscore.
INSTANTIATE_TEST_SUITE_P(Table, ProcessBlockCase, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST(ProcessBlock, MuteReturnsTheBlockAfterAFileEnds) {
    test::TempHome home;
    standalone_mode = true;
    test::Rig rig;
    rig.shape(2, false, kBlock);
    auto buf = std::make_shared<PlaybackBuffer>();
    // Ten frames end well inside the first 64-frame block.
    buf->frames.assign(10, {0.5f, 0.5f});
    rig.p.playback->buffer.store(std::move(buf));
    rig.p.playback->playing.store(true);
    rig.p.monitor_mute->store(true);
    rig.run();
    // The ending block still plays the file despite the mute, because playing was true when the
    // block began.
    EXPECT_EQ(rig.main[0][0], 0.5f);  // the block the file ended in is heard
    EXPECT_FALSE(rig.p.playback->playing.load());
    // Fresh input shows whether the next block passes it or mutes it.
    rig.main[0].assign(kBlock, 0.25f);
    rig.run();
    // Playing is now false and mute is on, so the output is silenced.
    EXPECT_EQ(rig.main[0][0], 0.0f);
    standalone_mode = false;
}

// Clip counts show each measurement reset: every block clips all its samples.
TEST(ProcessBlock, ResetEdgeAndPendingRequestResetInThisBlockAndTheNext) {
    test::TempHome home;
    test::Rig rig;
    rig.shape(2, false, kBlock);
    // Each call clips every sample and returns the left overs count, which grows by kBlock per
    // block until a reset.
    auto clip_block = [&] {
        for (auto& c : rig.main) c.assign(kBlock, 1.0f);
        rig.run();
        return rig.p.meter.overs_left;
    };
    // No reset yet: 64 overs after one block.
    EXPECT_EQ(clip_block(), kBlock);
    rig.p.params->reset.set_value(true);
    rig.p.reset_request->store(true);
    EXPECT_EQ(clip_block(), kBlock) << "rising edge resets";
    EXPECT_TRUE(rig.p.reset_request->load()) << "the request waits for the next block";
    EXPECT_EQ(clip_block(), kBlock) << "pending request resets";
    EXPECT_FALSE(rig.p.reset_request->load());
    // The parameter is still held, so the count carries on to 128.
    EXPECT_EQ(clip_block(), 2 * kBlock) << "a held reset does not reset again";
    rig.p.params->reset.set_value(false);
    // Lowering the parameter does not reset: 192.
    EXPECT_EQ(clip_block(), 3 * kBlock);
    rig.p.reset_request->store(true);
    // A request with no edge resets on its own.
    EXPECT_EQ(clip_block(), kBlock) << "request alone resets";
}

TEST(ProcessBlock, MonoLayoutMetersTheChannelAsBothSides) {
    test::TempHome home;
    test::Rig rig;
    // A 4800-sample block gives the meter enough input to publish a snapshot.
    rig.shape(1, false, 4800);
    for (std::size_t i = 0; i < 4800; ++i)
        rig.main[0][i] = 0.5f * static_cast<float>(std::sin(i * 0.13));
    rig.run();
    const MeterSnapshot s = rig.editor.snapshot_reader.read();
    EXPECT_EQ(s.channels, 1);
    // Identical sides correlate fully and have no side signal, hence -120 for side levels.
    EXPECT_FLOAT_EQ(s.correlation, 1.0f);
    EXPECT_EQ(s.rms_side, -120.0f);
    EXPECT_EQ(s.peak_side, -120.0f);
}

// The narrow case of a lost "Stop": the editor stores the very frame the
// block had read (a stop at 0 during the first block). The block's advance
// must still fail.
TEST(PlayPosition, EditorWriteOfTheSameFrameStillWins) {
    struct Case {
        std::uint64_t before, editor_writes, block_end;
    };
    // Includes an editor write equal to the seen frame ({0, 0}) and one that differs ({4096, 0});
    // both must make the advance fail.
    const Case cases[] = {{0, 0, 256}, {4096, 4096, 4352}, {4096, 0, 4352}};
    for (const Case& c : cases) {
        PlayPosition pos;
        pos.store(c.before);
        const std::uint64_t seen = pos.snapshot();
        EXPECT_EQ(PlayPosition::frame_of(seen), c.before);
        pos.store(c.editor_writes);
        // The snapshot still holds the frame 4096, but the advance must see that a store happened
        // since.
        EXPECT_FALSE(pos.advance(seen, c.block_end));
        EXPECT_EQ(pos.load(), c.editor_writes);
        const std::uint64_t again = pos.snapshot();
        // A fresh snapshot taken after the store lets the advance succeed.
        EXPECT_TRUE(pos.advance(again, c.block_end));
        EXPECT_EQ(pos.load(), c.block_end);
    }
}

// "Stop" (not playing, position 0) stored by the editor while blocks play
// must stick: a block that read the position before the stop must not
// write its advanced position over it.
TEST(ProcessBlock, EditorStopDuringPlaybackIsNeverLost) {
    test::TempHome home;
    standalone_mode = true;
    test::Rig rig;
    rig.shape(2, false, kBlock);
    auto buf = std::make_shared<PlaybackBuffer>();
    // A buffer long enough never to end during a trial.
    buf->frames.assign(1 << 20, {0.1f, 0.1f});
    PlaybackState& st = *rig.p.playback;
    st.buffer.store(std::move(buf));
    for (int trial = 0; trial < 300; ++trial) {
        st.position.store(0);
        st.playing.store(true);
        std::atomic<bool> stopped{false};
        std::thread audio([&] {
            // Run on until the stop has been stored and one more block seen it.
            while (!stopped.load()) rig.run();
            rig.run();
        });
        while (st.position.load() == 0) std::this_thread::yield();
        // A delay of 0 to 199 µs varies where in a block the stop lands.
        std::this_thread::sleep_for(std::chrono::microseconds(trial % 200));
        st.playing.store(false);
        st.position.store(0);
        // Set after both stores, so the audio thread's final run sees the stop.
        stopped.store(true);
        audio.join();
        // No block may write its advanced position over the editor's 0.
        ASSERT_EQ(st.position.load(), 0u) << "trial " << trial;
        ASSERT_FALSE(st.playing.load());
        // Draining the ring keeps it from filling across trials.
        rig.drain_ring();
    }
    standalone_mode = false;
}

}  // namespace
}  // namespace ostrel
