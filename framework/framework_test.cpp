// The framework's own logic: command line, device names, the block handler
// and the resampling channel.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/audio_host.hpp"
#include "framework/plugin_host.hpp"
#include "framework/resampling_channel.hpp"
#include "framework/standalone_options.hpp"

namespace ostrel::fw {
namespace {

// Prepends a program name as argv[0], so tests pass only the options.
ParsedOptions parse(std::vector<std::string> rest) {
    rest.insert(rest.begin(), "ostrel");
    return parse_standalone_options(rest, "Ostrel");
}

TEST(StandaloneOptions, DefaultsAndForms) {
    const auto d = parse({});
    ASSERT_TRUE(d.options);
    EXPECT_EQ(d.options->backend, BackendChoice::Automatic);
    EXPECT_EQ(d.options->sample_rate, 48000u);
    EXPECT_EQ(d.options->audio_layout, 1u);
    EXPECT_FALSE(d.options->input_device);
    EXPECT_FALSE(d.options->dpi_scale);

    // The same option is given with a separate value and with "=", and --sample-rate appears twice
    // so the later value must win.
    const auto o =
        parse({"--backend=jack", "--sample-rate", "44100", "--input-device", "Default Audio Device",
               "--output-device=HDA (hw:0)", "--dpi-scale", "2", "--timesig", "3/8",
               "--connect-jack-inputs", "a:1,b:2", "--sample-rate=96000"});
    ASSERT_TRUE(o.options);
    EXPECT_EQ(o.options->backend, BackendChoice::Jack);
    EXPECT_EQ(o.options->sample_rate, 96000u) << "a repeated option keeps its last value";
    EXPECT_EQ(o.options->input_device, "Default Audio Device");
    EXPECT_EQ(o.options->output_device, "HDA (hw:0)");
    EXPECT_EQ(o.options->dpi_scale, 2.0f);
    EXPECT_EQ(o.options->timesig_num, 3u);
    EXPECT_EQ(o.options->timesig_denom, 8u);
    EXPECT_EQ(o.options->connect_jack_inputs, (std::vector<std::string>{"a:1", "b:2"}));
}

// One refused command line and a piece of the text the parser must print for it.
struct BadValue {
    std::vector<std::string> args;
    const char* message;  // part of what is printed
};

// Every option that needs a positive number refuses what is not one, NaN
// and infinity included (a NaN scale once reached the font builder), with
// the parser's own kind of message.
const BadValue kBadValues[] = {
    {{"--backend", "pulse"}, "pulse"},
    {{"--sample-rate", "fast"}, "fast"},
    {{"--sample-rate", "0"}, "not in range"},
    {{"--sample-rate", "-48000"}, "-48000"},
    {{"--period-size", "-1"}, "-1"},
    {{"--audio-layout", "0"}, "0"},
    {{"--dpi-scale", "nan"}, "Value nan is not a finite number"},
    {{"--dpi-scale", "-nan"}, "not a finite number"},
    {{"--dpi-scale", "inf"}, "not in range"},
    {{"--dpi-scale", "0"}, "not in range"},
    {{"--dpi-scale", "-2"}, "not in range"},
    {{"--tempo", "nan"}, "Value nan is not a finite number"},
    {{"--tempo", "NaN"}, "not a finite number"},
    {{"--tempo", "-inf"}, "not in range"},
    {{"--tempo", "1e400"}, "not in range"},
    {{"--tempo", "0"}, "not in range"},
    {{"--timesig", "4"}, "expected NUM/DENOM"},
    {{"--timesig", "0/4"}, "expected NUM/DENOM"},
    {{"--timesig", "-4/4"}, "expected NUM/DENOM"},
    {{"--timesig", "4/-4"}, "expected NUM/DENOM"},
    {{"--timesig", "+3/4"}, "expected NUM/DENOM"},
    {{"--timesig", "4/99999999999"}, "expected NUM/DENOM"},
    {{"--no-such-option"}, "--no-such-option"},
};

// Each refused case must print its message to stderr, give no options and a nonzero status; --help
// also gives no options but status 0, which tells a requested exit from an error.
TEST(StandaloneOptions, BadValuesEndWithAnErrorStatusAndSayWhy) {
    for (const auto& bad : kBadValues) {
        ::testing::internal::CaptureStderr();
        const auto r = parse(bad.args);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(r.options) << bad.args.back();
        EXPECT_NE(r.exit_status, 0) << bad.args.back();
        EXPECT_NE(err.find(bad.message), std::string::npos) << bad.args.back() << ": " << err;
    }
    const auto help = parse({"--help"});
    EXPECT_FALSE(help.options);
    EXPECT_EQ(help.exit_status, 0);
}

// Small positive values and a large tempo that the parser must still accept.
TEST(StandaloneOptions, PositiveNumbersAtTheEdgesOfTheirRanges) {
    const auto o =
        parse({"--dpi-scale", "0.25", "--tempo", "999", "--sample-rate", "1", "--timesig", "7/16"});
    ASSERT_TRUE(o.options);
    EXPECT_EQ(o.options->dpi_scale, 0.25f);
    EXPECT_EQ(o.options->tempo, 999.0);
    EXPECT_EQ(o.options->sample_rate, 1u);
    EXPECT_EQ(o.options->timesig_num, 7u);
    EXPECT_EQ(o.options->timesig_denom, 16u);
}

// The two PCH entries share the first line "HDA Intel PCH, ALC892 Analog", so both get their id
// appended; "USB Audio" occurs once and stays bare; pulse has no description, so its id is its
// name; the default entry's own description is replaced by the default name.
TEST(DeviceNames, SharedFirstLinesAreMadeUniqueWithTheDeviceId) {
    const auto devs = name_devices({
        {"default", "Default ALSA Output", true, true},
        {"front:CARD=PCH,DEV=0", "HDA Intel PCH, ALC892 Analog\nFront speakers", false, true},
        {"surround40:CARD=PCH,DEV=0", "HDA Intel PCH, ALC892 Analog\n4.0 Surround", false, true},
        {"hw:CARD=USB,DEV=0", "USB Audio\nDirect hardware", true, false},
        {"pulse", std::nullopt, true, true},
    });
    ASSERT_EQ(devs.size(), 5u);
    EXPECT_EQ(devs[0].display_name, "Default Audio Device");
    EXPECT_EQ(devs[1].display_name, "HDA Intel PCH, ALC892 Analog (front:CARD=PCH,DEV=0)");
    EXPECT_EQ(devs[2].display_name, "HDA Intel PCH, ALC892 Analog (surround40:CARD=PCH,DEV=0)");
    EXPECT_EQ(devs[3].display_name, "USB Audio");
    EXPECT_EQ(devs[4].display_name, "pulse");

    // The full unique name matches in the first pass.
    EXPECT_EQ(find_device(devs, devs[2].display_name, false, true)->id, devs[2].id);
    // A bare name stored before names were unique picks the first of them.
    EXPECT_EQ(find_device(devs, "HDA Intel PCH, ALC892 Analog", false, true)->id, devs[1].id);
    // The name matches, but the device cannot play, so nothing is found.
    EXPECT_FALSE(find_device(devs, "USB Audio", false, true)) << "capture-only";
    EXPECT_EQ(find_device(devs, "USB Audio", true, false)->id, "hw:CARD=USB,DEV=0");
    EXPECT_FALSE(find_device(devs, "usb audio", true, false)) << "case matters";
}

// One case for each branch: 48000 in range, only 44100 in range, neither, and a maximum below
// both.
TEST(DeviceNames, DefaultRateRule) {
    EXPECT_EQ(choose_default_rate(8000, 192000), 48000u);
    EXPECT_EQ(choose_default_rate(8000, 44100), 44100u);
    EXPECT_EQ(choose_default_rate(88200, 192000), 192000u);
    EXPECT_EQ(choose_default_rate(22050, 32000), 32000u);
}

// Records what the plug-in saw per call.
struct ProbePlugin final : Plugin {
    // The fields record, per process call, a copy of each main and auxiliary channel, the flag's
    // value, the position (-1 when the transport gives none) and the frame count; config keeps
    // what initialize received.
    std::shared_ptr<Params> params_;
    BoolParam flag{"flag", false};
    std::vector<std::vector<float>> seen_main, seen_aux;
    std::vector<bool> flag_during;
    std::vector<std::int64_t> pos;
    std::vector<std::uint32_t> frames;
    BufferConfig config;

    std::shared_ptr<Params> params() const override { return params_; }
    std::unique_ptr<Editor> create_editor(TaskExecutor&) override { return nullptr; }
    bool initialize(const AudioIoLayout&, const BufferConfig& c) override {
        config = c;
        return true;
    }
    void reset() override {}
    ProcessStatus process(ChannelSpans main, std::span<const ChannelSpans> aux,
                          const ProcessContext& ctx) override {
        frames.push_back(ctx.frames);
        for (auto c : main) seen_main.emplace_back(c.begin(), c.end());
        for (auto port : aux)
            for (auto c : port) seen_aux.emplace_back(c.begin(), c.end());
        // Every main channel is overwritten with 9 after its input was recorded, so tests can see
        // the output copied back to the device buffers.
        for (auto c : main) std::fill(c.begin(), c.end(), 9.0f);  // output
        flag_during.push_back(flag.value());
        pos.push_back(ctx.transport.pos_samples.value_or(-1));
        return ProcessStatus::Normal;
    }
};

TEST(PluginHost, CopiesInputsSplitsLongBlocksAndAppliesEditsAfterTheBlock) {
    auto probe = std::make_unique<ProbePlugin>();
    ProbePlugin& p = *probe;
    // Two main channels each way and one two-channel auxiliary port, matching the pointer arrays
    // below; the expected 4 plus 2 split shows the 4 bounds each process call.
    PluginHost host(std::move(probe), {2, 2, {2}, {}}, 4);
    std::vector<float> in0{1, 2, 3, 4, 5, 6}, sc0{7, 7, 7, 7, 7, 7};
    std::vector<float> out0(6), out1(6);
    // The null second channels must reach the plug-in as zeros.
    const float* ins[] = {in0.data(), nullptr};
    const float* aux[] = {sc0.data(), nullptr};
    float* outs[] = {out0.data(), out1.data()};
    BlockIo io{ins, aux, outs, 6, {}};
    io.transport.pos_samples = 100;

    // The edit is queued: the first chunk still sees the old value and the second the new one, as
    // flag_during shows.
    host.gui_context()->set_parameter_normalized(p.flag, 1.0f);
    EXPECT_FALSE(p.flag.value()) << "queued until the block boundary";
    host.handle_block(io);

    // Six frames at four per call give chunks of 4 and 2, each with two channels, so four main
    // copies.
    ASSERT_EQ(p.seen_main.size(), 4u);  // two chunks of two channels
    EXPECT_EQ(p.seen_main[0], (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(p.seen_main[1], (std::vector<float>{0, 0, 0, 0})) << "missing input is silence";
    EXPECT_EQ(p.seen_main[2], (std::vector<float>{5, 6}));
    EXPECT_EQ(p.seen_aux[0], (std::vector<float>{7, 7, 7, 7}));
    EXPECT_EQ(p.seen_aux[1], (std::vector<float>{0, 0, 0, 0}));
    // The second chunk's position is the first's plus its 4 frames.
    EXPECT_EQ(p.pos, (std::vector<std::int64_t>{100, 104}));
    EXPECT_EQ(out0, std::vector<float>(6, 9.0f));
    EXPECT_EQ(p.flag_during, (std::vector<bool>{false, true}));
    EXPECT_TRUE(p.flag.value());
}

TEST(PluginHost, KeepsTheBufferConfigsPromiseForBlocksLongerThanIt) {
    // As the runner builds it, whatever the device's period.
    auto probe = std::make_unique<ProbePlugin>();
    ProbePlugin& p = *probe;
    // No chunk size is given, so the host uses kMaxBlockFrames and promises it to the plug-in as
    // the maximum, with 1 as the minimum.
    PluginHost host(std::move(probe), {1, 1, {}, {}});
    ASSERT_TRUE(host.initialize(48000.0f));
    EXPECT_EQ(p.config.max_buffer_size, kMaxBlockFrames);
    EXPECT_EQ(p.config.min_buffer_size, 1u);

    // Twice the maximum plus 100 must arrive as calls of the maximum, the maximum and 100, all
    // written out.
    const std::uint32_t n = kMaxBlockFrames * 2 + 100;
    std::vector<float> in(n, 0.5f), out(n);
    const float* ins[] = {in.data()};
    float* outs[] = {out.data()};
    host.handle_block({ins, {}, outs, n, {}});
    EXPECT_EQ(p.frames, (std::vector<std::uint32_t>{kMaxBlockFrames, kMaxBlockFrames, 100}));
    EXPECT_EQ(out, std::vector<float>(n, 9.0f));
}

// Mutes its output, and notes what the device's output buffer held while it
// ran.
struct MutingPlugin final : Plugin {
    // Points at whichever buffer the test hands the host as the device output.
    const std::vector<float>* device_out = nullptr;
    std::vector<float> seen_in, out_during;

    std::shared_ptr<Params> params() const override { return nullptr; }
    std::unique_ptr<Editor> create_editor(TaskExecutor&) override { return nullptr; }
    bool initialize(const AudioIoLayout&, const BufferConfig&) override { return true; }
    void reset() override {}
    ProcessStatus process(ChannelSpans main, std::span<const ChannelSpans>,
                          const ProcessContext&) override {
        seen_in.insert(seen_in.end(), main[0].begin(), main[0].end());
        out_during = *device_out;
        for (auto c : main) std::fill(c.begin(), c.end(), 0.0f);
        return ProcessStatus::Normal;
    }
};

// Another client may read the output while this one runs: until the block is
// done it keeps what it held, whether or not the device hands the input and
// the output in one buffer.
TEST(PluginHost, TheDeviceOutputHoldsOnlyWhatThePluginLeft) {
    // Runs once with separate input and output buffers and once with one buffer serving as both.
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "one buffer" : "two buffers");
        auto muting = std::make_unique<MutingPlugin>();
        MutingPlugin& p = *muting;
        PluginHost host(std::move(muting), {1, 1, {}, {}});
        std::vector<float> in{0.5f, -0.5f, 0.25f}, out(3, 7.0f);
        // When shared, the device output is the input vector itself.
        std::vector<float>& device_out = shared ? in : out;
        p.device_out = &device_out;
        const float* ins[] = {in.data()};
        float* outs[] = {device_out.data()};
        host.handle_block({ins, {}, outs, 3, {}});
        EXPECT_EQ(p.seen_in, (std::vector<float>{0.5f, -0.5f, 0.25f}));
        // While the plug-in ran, the device output still held what it held before: the input
        // samples when shared, the sevens otherwise, so the plug-in works on the host's own copy
        // and the result is copied out only afterwards.
        EXPECT_EQ(p.out_during, shared ? p.seen_in : std::vector<float>(3, 7.0f));
        // After the block only the plug-in's zeros remain in the device buffer.
        EXPECT_EQ(device_out, std::vector<float>(3, 0.0f));
    }
}

TEST(ResamplingChannel, NominalRatePassesSamplesUnchanged) {
    // Two interleaved channels at a ratio of 1.0, fed with a sine so any shift or change of
    // samples would show.
    ResamplingChannel ch(2, 1.0, 256, 4096);
    std::vector<float> in(2 * 512);
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = std::sin(0.01f * i);
    ASSERT_TRUE(ch.push(in.data(), 512));
    std::vector<float> out(2 * 256);
    // The offset of 6 below is three frames of history times two channels.
    ch.pull(out.data(), 256, 0);
    // Three frames of interpolator history come first.
    for (std::size_t i = 6; i < out.size(); ++i) ASSERT_EQ(out[i], in[i - 6]) << i;
    EXPECT_EQ(ch.current_ratio(), 1.0);
}

TEST(ResamplingChannel, SurplusSpeedsUpAndUnderrunGivesSilence) {
    // 50000 frames are queued and 200 pulls of 64 take only 12800, so the backlog stays large; the
    // ratio must rise above 1.0 but stay within 1.005.
    ResamplingChannel ch(1, 1.0, 64, 100000);
    std::vector<float> in(50000, 0.5f);
    ASSERT_TRUE(ch.push(in.data(), 50000));
    std::vector<float> out(64);
    for (int i = 0; i < 200; ++i) ch.pull(out.data(), 64, 0);
    EXPECT_GT(ch.current_ratio(), 1.0) << "a growing backlog is consumed faster";
    EXPECT_LE(ch.current_ratio(), 1.005);

    // A channel never pushed to: the pull returns 0 and overwrites the prefilled ones with
    // silence.
    ResamplingChannel empty(1, 1.0, 64, 1024);
    std::fill(out.begin(), out.end(), 1.0f);
    EXPECT_EQ(empty.pull(out.data(), 64, 1000), 0u);
    EXPECT_EQ(out, std::vector<float>(64, 0.0f));
}

}  // namespace
}  // namespace ostrel::fw
