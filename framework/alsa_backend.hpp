#pragma once
// The ALSA backend: a playback stream whose thread runs the blocks, fed by a
// capture stream's thread through a resampling channel when an input device
// is chosen. Devices are chosen by their display name; xruns are recovered.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "common/result.hpp"
#include "framework/audio_host.hpp"
#include "framework/backend.hpp"
#include "framework/standalone_options.hpp"

typedef struct _snd_pcm snd_pcm_t;

namespace ostrel::fw {

class AlsaPcm;

class AlsaBackend final : public Backend {
  public:
    static Result<std::unique_ptr<Backend>, std::string> open(const StandaloneOptions& options,
                                                              const AudioIoLayout& layout,
                                                              AudioHost& host);
    ~AlsaBackend() override;

    float sample_rate() const override;
    std::uint32_t period_size() const override;
    Result<Unit, std::string> run(BlockHandler& handler) override;
    void stop() override { stop_.store(true); }

  private:
    AlsaBackend() = default;
    void capture_loop();

    StandaloneOptions options_;
    AudioIoLayout layout_;
    std::unique_ptr<AlsaPcm> playback_;
    std::unique_ptr<AlsaPcm> capture_;
    std::atomic<bool> stop_{false};
};

}  // namespace ostrel::fw
