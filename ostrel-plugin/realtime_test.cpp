// The audio callback allocates nothing, across every path it takes, nor does
// the framework's block handler that calls it.
#include <gtest/gtest.h>

#include "framework/plugin_host.hpp"
#include "ostrel-plugin/descriptor.hpp"
#include "ostrel-plugin/ostrel_plugin.hpp"
#include "ostrel-plugin/standalone_mode.hpp"
#include "ostrel-plugin/test_rig.hpp"
#include "tests/support/alloc_counter.hpp"
#include "tests/support/temp_home.hpp"

namespace ostrel {
namespace {

TEST(ProcessBlockRealtime, NoAllocationOverManyBlocks) {
    test::TempHome home;
    standalone_mode = true;
    test::Rig rig;
    rig.shape(2, true, 256);
    for (std::size_t i = 0; i < 256; ++i) {
        rig.main[0][i] = rig.aux[1][i] = 0.5f * static_cast<float>(std::sin(i * 0.1));
        rig.main[1][i] = rig.aux[0][i] = 0.25f;
    }
    auto buf = std::make_shared<PlaybackBuffer>();
    buf->frames.assign(48000, {0.1f, -0.1f});
    rig.p.playback->buffer.store(std::move(buf));
    fw::Transport t;
    t.playing = true;
    t.pos_samples = 0;
    rig.run(t);  // warm-up outside the counted scope

    test::AllocScope scope;
    for (int block = 0; block < 2000; ++block) {
        rig.p.params->analyze.set_value(block % 3 == 0 ? 1 : 0);
        rig.p.params->reset.set_value(block % 50 == 0);
        if (block % 70 == 0) rig.p.reset_request->store(true);
        rig.p.monitor_mute->store(block % 2 == 0);
        rig.p.playback->playing.store(block % 400 < 200);  // plays to the end, then stays
        rig.run(t);
    }
    EXPECT_EQ(scope.stop(), 0u);
    standalone_mode = false;
}

// The framework's block handler around it: its own buffers are made with
// the host, before any block.
TEST(ProcessBlockRealtime, TheHostsBlockHandlerAllocatesNothing) {
    test::TempHome home;
    standalone_mode = true;
    fw::PluginHost host(std::make_unique<OstrelPlugin>(), plugin_info().audio_io_layouts[0]);
    ASSERT_TRUE(host.initialize(48000.0f));
    constexpr std::uint32_t kFrames = 1024;
    std::vector<std::vector<float>> in(4, std::vector<float>(kFrames, 0.25f)),
        out(2, std::vector<float>(kFrames));
    const float* ins[] = {in[0].data(), in[1].data()};
    const float* aux[] = {in[2].data(), in[3].data()};
    float* outs[] = {out[0].data(), out[1].data()};
    const fw::BlockIo io{ins, aux, outs, kFrames, {}};
    host.handle_block(io);  // warm-up outside the counted scope

    test::AllocScope scope;
    for (int block = 0; block < 500; ++block) host.handle_block(io);
    EXPECT_EQ(scope.stop(), 0u);
    EXPECT_EQ(out[0], in[0]) << "the input passes through";
    standalone_mode = false;
}

}  // namespace
}  // namespace ostrel
