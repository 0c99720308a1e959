/*
 * Opens an ALSA playback stream and, optionally, a capture stream for a plug-in's audio layout,
 * then runs its blocks in a loop until stopped or a playback write fails. open resolves the device
 * names, opens playback first, then requests capture at the rate and period playback actually got.
 * In run, a capture thread pushes device periods into a ResamplingChannel while the calling thread
 * pulls one period per block. The calling thread then de-interleaves that period into the layout's
 * inputs, calls the handler and interleaves its outputs for the device. stop sets the flag that
 * both loops check.
 */
#include "framework/alsa_backend.hpp"

#include <algorithm>
#include <numeric>
#include <optional>
#include <thread>

#include <fmt/format.h>

#include "framework/alsa_pcm.hpp"
#include "framework/logger.hpp"
#include "framework/resampling_channel.hpp"

namespace ostrel::fw {
namespace {

const auto& log() {
    static const auto kLogger = log_target("alsa");
    return kLogger;
}

// "@default" stands for the host's default device.
Result<std::string, std::string> device_id(AudioHost& host, const std::string& name, bool capture) {
    // Both "@default" and kDefaultDeviceName map to kDefaultDeviceId without consulting the host's
    // device list.
    if (name == "@default" || name == kDefaultDeviceName) return std::string(kDefaultDeviceId);
    const auto dev = find_device(host.devices(), name, capture, !capture);
    if (!dev)
        return Err{
            fmt::format("no {} device named \"{}\"", capture ? "capture" : "playback", name)};
    return dev->id;
}

}  // namespace

Result<std::unique_ptr<Backend>, std::string> AlsaBackend::open(const StandaloneOptions& options,
                                                                const AudioIoLayout& layout,
                                                                AudioHost& host) {
    std::unique_ptr<AlsaBackend> b(new AlsaBackend());
    b->options_ = options;
    b->layout_ = layout;
    // With no output device option, the default device is used.
    auto out_id = device_id(host, options.output_device.value_or("@default"), false);
    if (!out_id) return Err{out_id.error()};
    // At least one playback channel is opened even for a layout with no main outputs; run then
    // writes zeros to it.
    auto play = AlsaPcm::open(out_id.value(), false, std::max(layout.main_output_channels, 1u),
                              options.sample_rate, options.period_size);
    if (!play) return Err{play.error()};
    b->playback_ = std::move(play).value();
    // Capture opens only when an input device is named and the layout has main inputs; otherwise
    // run passes null input pointers to the handler.
    if (options.input_device && layout.main_input_channels > 0) {
        auto in_id = device_id(host, *options.input_device, true);
        if (!in_id) return Err{in_id.error()};
        auto cap = AlsaPcm::open(in_id.value(), true, layout.main_input_channels,
                                 b->playback_->rate(), b->playback_->period());
        if (!cap) return Err{cap.error()};
        b->capture_ = std::move(cap).value();
    }
    return std::unique_ptr<Backend>(std::move(b));
}

AlsaBackend::~AlsaBackend() = default;

float AlsaBackend::sample_rate() const { return static_cast<float>(playback_->rate()); }

std::uint32_t AlsaBackend::period_size() const { return playback_->period(); }

Result<Unit, std::string> AlsaBackend::run(BlockHandler& handler) {
    const std::uint32_t period = playback_->period();
    const std::uint32_t dev_out = playback_->channels();
    const std::uint32_t outs = layout_.main_output_channels;
    const std::uint32_t ins = layout_.main_input_channels;
    std::unique_ptr<ResamplingChannel> channel;
    std::thread capture_thread;
    std::uint32_t dev_in = 0;
    if (capture_) {
        dev_in = capture_->channels();
        const double ratio = capture_->rate() / static_cast<double>(playback_->rate());
        channel = std::make_unique<ResamplingChannel>(
            dev_in, ratio, capture_->period() * 2 + period, (capture_->period() + period) * 8);
        // The thread holds `channel` by reference; the local stays alive because run joins the
        // thread before returning.
        capture_thread = std::thread([this, &channel] {
            std::vector<float> buf(std::size_t{capture_->period()} * capture_->channels());
            while (!stop_.load()) {
                if (!capture_->read(buf.data(), capture_->period())) {
                    log()->error("capture stream failed");
                    break;
                }
                // A refused push ends the thread without a log line.
                if (!channel->push(buf.data(), capture_->period())) break;
            }
        });
    }
    // The buffer is sized for at least one channel, so it is valid even when there is no capture
    // device.
    std::vector<float> in_il(std::size_t{period} * std::max(dev_in, 1u));
    std::vector<std::vector<float>> in_ch(ins, std::vector<float>(period, 0.0f));
    std::vector<std::vector<float>> out_ch(outs, std::vector<float>(period, 0.0f));
    std::vector<float> out_il(std::size_t{period} * dev_out);
    std::vector<const float*> in_ptrs(ins, nullptr);
    std::vector<float*> out_ptrs;
    for (auto& o : out_ch) out_ptrs.push_back(o.data());
    // Aux inputs are never fed: there is one null pointer for each unit of the sum of
    // aux_input_ports' entries.
    const std::vector<const float*> aux_ptrs(
        std::accumulate(layout_.aux_input_ports.begin(), layout_.aux_input_ports.end(), 0u),
        nullptr);
    const auto timeout_us =
        static_cast<std::uint32_t>(1e6 * period / static_cast<double>(playback_->rate()));
    std::int64_t frames_done = 0;
    std::optional<std::string> failed;
    while (!stop_.load()) {
        if (channel) {
            set_activity("waiting for captured input");
            channel->pull(in_il.data(), period, timeout_us);
            for (std::uint32_t c = 0; c < ins; ++c) {
                // Layout inputs beyond the device's channels repeat the device's last channel; a
                // stereo layout on a mono device reads channel 0 for both.
                const std::uint32_t src = std::min(c, dev_in - 1);
                for (std::uint32_t i = 0; i < period; ++i)
                    in_ch[c][i] = in_il[std::size_t{i} * dev_in + src];
                in_ptrs[c] = in_ch[c].data();
            }
        }
        BlockIo io;
        io.main_in = in_ptrs;
        io.aux_in = aux_ptrs;
        io.main_out = out_ptrs;
        io.frames = period;
        io.transport.playing = true;
        io.transport.tempo = options_.tempo;
        // The position counts the frames handed to the handler so far, starting at 0.
        io.transport.pos_samples = frames_done;
        io.transport.sample_rate = sample_rate();
        set_activity("running the plug-in's block");
        handler.handle_block(io);
        frames_done += period;
        // A mono layout feeds every device channel; extra layout channels
        // beyond the device's are dropped.
        for (std::uint32_t c = 0; c < dev_out; ++c) {
            // Device channels beyond a multi-channel layout's outputs get zeros.
            const float* src = outs == 1 ? out_ch[0].data() : c < outs ? out_ch[c].data() : nullptr;
            for (std::uint32_t i = 0; i < period; ++i)
                out_il[std::size_t{i} * dev_out + c] = src != nullptr ? src[i] : 0.0f;
        }
        set_activity("writing to the ALSA playback device");
        if (!playback_->write(out_il.data(), period)) {
            failed = "the ALSA playback stream failed";
            break;
        }
    }
    set_activity("waiting for the ALSA capture thread to end");
    // After a playback failure stop_ is still clear, so the capture thread can end only through a
    // failed read or a refused push; the channel is therefore cancelled before the join.
    if (channel) channel->cancel();
    if (capture_thread.joinable()) capture_thread.join();
    // The streams themselves recovered from the xruns; here they are only reported as warnings.
    if (playback_->xruns() > 0) log()->warn("recovered from {} playback xruns", playback_->xruns());
    if (capture_ && capture_->xruns() > 0)
        log()->warn("recovered from {} capture xruns", capture_->xruns());
    // A playback failure is returned only after the capture thread has been joined.
    if (failed) return Err{std::move(*failed)};
    return Unit{};
}

}  // namespace ostrel::fw
