// The ALSA side of the audio host layer.
#include <alsa/asoundlib.h>

#include <cstdlib>
#include <memory>

#include "framework/alsa_log.hpp"
#include "framework/audio_host.hpp"

namespace ostrel::fw {
namespace {

// Copies one hint field into a std::string and frees the text libasound allocated; a missing field
// gives nullopt, which callers treat differently from an empty string.
std::optional<std::string> hint_text(void* hint, const char* key) {
    char* v = snd_device_name_get_hint(hint, key);
    if (v == nullptr) return std::nullopt;
    std::string s(v);
    std::free(v);
    return s;
}

// Lists PCM hints of every card (card -1); any failure of the query yields an empty list rather
// than an error.
std::vector<DeviceHint> read_hints() {
    std::vector<DeviceHint> out;
    void** hints = nullptr;
    if (snd_device_name_hint(-1, "pcm", &hints) < 0 || hints == nullptr) return out;
    for (void** h = hints; *h != nullptr; ++h) {
        auto id = hint_text(*h, "NAME");
        // Entries without a NAME, or named "null", are left out of the list.
        if (!id || *id == "null") continue;
        const auto io = hint_text(*h, "IOID");
        // A missing IOID marks a device that works both ways, so it counts as capture and
        // playback; "Input" sets capture only, "Output" playback only.
        out.push_back({*id, hint_text(*h, "DESC"), !io || *io == "Input", !io || *io == "Output"});
    }
    snd_device_name_free_hint(hints);
    return out;
}

class AlsaHost final : public AudioHost {
  public:
    std::optional<AudioDevice> default_device() override {
        return AudioDevice{kDefaultDeviceId, kDefaultDeviceName, true, true};
    }

    std::vector<AudioDevice> devices() override {
        auto hints = read_hints();
        bool has_default = false;
        // The default device is put first when the hints lack it, so every list holds it;
        // name_devices then gives it the default display name.
        for (const auto& h : hints) has_default |= h.id == kDefaultDeviceId;
        if (!has_default) hints.insert(hints.begin(), {kDefaultDeviceId, std::nullopt, true, true});
        return name_devices(hints);
    }

    std::optional<OutputConfig> default_output_config(const AudioDevice& device) override {
        snd_pcm_t* pcm = nullptr;
        // Non-blocking open, so probing a device that is busy fails at once instead of waiting for
        // it to come free.
        if (snd_pcm_open(&pcm, device.id.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
            return std::nullopt;
        // Closes the PCM on every return below, the failing ones included.
        std::unique_ptr<snd_pcm_t, int (*)(snd_pcm_t*)> guard(pcm, snd_pcm_close);
        snd_pcm_hw_params_t* hw = nullptr;
        snd_pcm_hw_params_alloca(&hw);
        unsigned min_rate = 0, max_rate = 0, max_channels = 0;
        int dir = 0;
        // A reported maximum rate of zero counts as failure, as choose_default_rate would
        // otherwise return 0.
        if (snd_pcm_hw_params_any(pcm, hw) < 0 ||
            snd_pcm_hw_params_get_rate_min(hw, &min_rate, &dir) < 0 ||
            snd_pcm_hw_params_get_rate_max(hw, &max_rate, &dir) < 0 ||
            snd_pcm_hw_params_get_channels_max(hw, &max_channels) < 0 || max_rate == 0)
            return std::nullopt;
        // Channels are capped at two, so a six-channel device offers stereo and a mono one stays
        // mono; a range of 8000 to 192000 Hz gives 48000.
        return OutputConfig{choose_default_rate(min_rate, max_rate), std::min(max_channels, 2u)};
    }
};

}  // namespace

Result<std::unique_ptr<AudioHost>, std::string> open_default_host() {
    route_alsa_messages();
    return std::unique_ptr<AudioHost>(std::make_unique<AlsaHost>());
}

}  // namespace ostrel::fw
