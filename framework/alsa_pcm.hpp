#pragma once
// One open ALSA PCM stream in interleaved 32-bit float frames, whatever
// sample format the device takes; xruns are recovered inside read and write.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/result.hpp"

typedef struct _snd_pcm snd_pcm_t;

namespace ostrel::fw {

class AlsaPcm {
  public:
    static Result<std::unique_ptr<AlsaPcm>, std::string> open(const std::string& device,
                                                              bool capture, std::uint32_t channels,
                                                              std::uint32_t rate,
                                                              std::uint32_t period);
    ~AlsaPcm();
    AlsaPcm(const AlsaPcm&) = delete;
    AlsaPcm& operator=(const AlsaPcm&) = delete;

    // What the device granted.
    std::uint32_t channels() const noexcept { return channels_; }
    std::uint32_t rate() const noexcept { return rate_; }
    std::uint32_t period() const noexcept { return period_; }
    std::uint64_t xruns() const noexcept { return xruns_; }

    // Blocking; false on an error that recovery could not mend.
    bool write(const float* interleaved, std::uint32_t frames);
    bool read(float* interleaved, std::uint32_t frames);

  private:
    AlsaPcm() = default;
    bool recover(long err);

    snd_pcm_t* pcm_ = nullptr;
    int format_ = 0;
    std::uint32_t bytes_per_sample_ = 4;
    std::uint32_t channels_ = 0;
    std::uint32_t rate_ = 0;
    std::uint32_t period_ = 0;
    std::uint64_t xruns_ = 0;
    std::vector<unsigned char> raw_;
};

}  // namespace ostrel::fw
