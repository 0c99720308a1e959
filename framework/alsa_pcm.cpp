/*
 * Opens an ALSA PCM for blocking interleaved transfer and converts between the caller's float
 * samples and whichever of float, 32-bit or 16-bit little-endian samples the device accepted. open
 * negotiates hardware and software parameters and records what the device granted; write and read
 * then move data at most one period at a time through the raw_ staging buffer, converting with
 * to_raw or from_raw. Transfer errors go through recover, which counts xruns and lets libasound
 * restart the stream before the same frames are tried again.
 */
#include "framework/alsa_pcm.hpp"

#include <alsa/asoundlib.h>

#include <cstring>

#include <fmt/format.h>

#include "common/saturate.hpp"
#include "framework/alsa_log.hpp"

namespace ostrel::fw {
namespace {

struct FormatChoice {
    snd_pcm_format_t format;
    std::uint32_t bytes;
};
// Tried in this order and the first the device accepts wins, so float is preferred and 16-bit is
// the last choice.
constexpr FormatChoice kFormats[] = {
    {SND_PCM_FORMAT_FLOAT_LE, 4}, {SND_PCM_FORMAT_S32_LE, 4}, {SND_PCM_FORMAT_S16_LE, 2}};

std::string alsa_error(const char* what, const std::string& device, int err) {
    return fmt::format("{} {}: {}", what, device, snd_strerror(err));
}

void to_raw(const float* in, std::size_t n, snd_pcm_format_t f, unsigned char* out) {
    if (f == SND_PCM_FORMAT_FLOAT_LE) {
        std::memcpy(out, in, n * 4);
    } else if (f == SND_PCM_FORMAT_S32_LE) {
        for (std::size_t i = 0; i < n; ++i) {
            const auto v = saturating_round<std::int32_t>(double{in[i]} * 2147483648.0);
            std::memcpy(out + i * 4, &v, 4);
        }
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            const auto v = saturating_round<std::int16_t>(double{in[i]} * 32768.0);
            std::memcpy(out + i * 2, &v, 2);
        }
    }
}

// The inverse of to_raw: dividing by 2^31 or 2^15 makes the most negative value read as exactly
// -1.0 and the largest positive one just under 1.0.
void from_raw(const unsigned char* in, std::size_t n, snd_pcm_format_t f, float* out) {
    if (f == SND_PCM_FORMAT_FLOAT_LE) {
        std::memcpy(out, in, n * 4);
    } else if (f == SND_PCM_FORMAT_S32_LE) {
        for (std::size_t i = 0; i < n; ++i) {
            std::int32_t v;
            std::memcpy(&v, in + i * 4, 4);
            out[i] = static_cast<float>(v / 2147483648.0);
        }
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            std::int16_t v;
            std::memcpy(&v, in + i * 2, 2);
            out[i] = static_cast<float>(v / 32768.0);
        }
    }
}

}  // namespace

Result<std::unique_ptr<AlsaPcm>, std::string> AlsaPcm::open(const std::string& device, bool capture,
                                                            std::uint32_t channels,
                                                            std::uint32_t rate,
                                                            std::uint32_t period) {
    route_alsa_messages();
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<AlsaPcm> p(new AlsaPcm());
    int err = snd_pcm_open(&p->pcm_, device.c_str(),
                           capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK, 0);
    if (err < 0) {
        // Cleared so the destructor does not close a handle that never opened; every later error
        // return drops p, whose destructor closes the opened PCM.
        p->pcm_ = nullptr;
        return Err{alsa_error("cannot open", device, err)};
    }
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    if ((err = snd_pcm_hw_params_any(p->pcm_, hw)) < 0 ||
        (err = snd_pcm_hw_params_set_access(p->pcm_, hw, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0)
        return Err{alsa_error("cannot configure", device, err)};
    bool have_format = false;
    for (const auto& f : kFormats) {
        if (snd_pcm_hw_params_set_format(p->pcm_, hw, f.format) == 0) {
            p->format_ = f.format;
            p->bytes_per_sample_ = f.bytes;
            have_format = true;
            break;
        }
    }
    if (!have_format) return Err{fmt::format("no usable sample format on {}", device)};
    // The _near setters may move these to the nearest values the device supports and write the
    // granted values back, which are the ones stored below.
    unsigned ch = channels, r = rate;
    // The buffer is asked for as four periods, e.g. 256 frames gives 1024; the period is widened
    // to 64 bits first so the product cannot overflow.
    snd_pcm_uframes_t per = period, buf = std::uint64_t{period} * 4;
    int dir = 0;
    if ((err = snd_pcm_hw_params_set_channels_near(p->pcm_, hw, &ch)) < 0 ||
        (err = snd_pcm_hw_params_set_rate_near(p->pcm_, hw, &r, &dir)) < 0 ||
        (err = snd_pcm_hw_params_set_period_size_near(p->pcm_, hw, &per, &dir)) < 0 ||
        (err = snd_pcm_hw_params_set_buffer_size_near(p->pcm_, hw, &buf)) < 0 ||
        (err = snd_pcm_hw_params(p->pcm_, hw)) < 0)
        return Err{alsa_error("cannot configure", device, err)};
    snd_pcm_sw_params_t* sw = nullptr;
    snd_pcm_sw_params_alloca(&sw);
    // Playback starts only once two periods are queued, leaving a period of cushion; capture
    // starts as soon as a read asks for a frame. Blocking transfers wake once a whole period is
    // ready.
    if ((err = snd_pcm_sw_params_current(p->pcm_, sw)) < 0 ||
        (err = snd_pcm_sw_params_set_start_threshold(p->pcm_, sw, capture ? 1 : per * 2)) < 0 ||
        (err = snd_pcm_sw_params_set_avail_min(p->pcm_, sw, per)) < 0 ||
        (err = snd_pcm_sw_params(p->pcm_, sw)) < 0)
        return Err{alsa_error("cannot configure", device, err)};
    p->channels_ = ch;
    p->rate_ = r;
    p->period_ = static_cast<std::uint32_t>(per);
    // Sized for exactly one period at the granted channel count and sample size, e.g. 256 frames,
    // 2 channels, 4 bytes gives 2048 bytes; write and read never stage more than period_ frames.
    p->raw_.resize(std::size_t{p->period_} * ch * p->bytes_per_sample_);
    return p;
}

AlsaPcm::~AlsaPcm() {
    if (pcm_ != nullptr) snd_pcm_close(pcm_);
}

// EPIPE (an xrun) and ESTRPIPE (a suspend) are both counted; snd_pcm_recover with its silent flag
// set prepares or resumes the stream. True means the caller may retry the same frames.
bool AlsaPcm::recover(long err) {
    if (err == -EPIPE || err == -ESTRPIPE) ++xruns_;
    return snd_pcm_recover(pcm_, static_cast<int>(err), 1) == 0;
}

bool AlsaPcm::write(const float* in, std::uint32_t frames) {
    while (frames > 0) {
        // Cut into chunks of at most one period because raw_ holds only that much; 600 frames with
        // a period of 256 go as 256, 256 and 88.
        const std::uint32_t n = std::min(frames, period_);
        to_raw(in, std::size_t{n} * channels_, static_cast<snd_pcm_format_t>(format_), raw_.data());
        std::uint32_t done = 0;
        // The device may accept fewer frames than asked, so the rest is resent from the matching
        // byte offset in raw_; after a recovered error nothing counts as done and the same frames
        // go again.
        while (done < n) {
            const snd_pcm_sframes_t w = snd_pcm_writei(
                pcm_, raw_.data() + std::size_t{done} * channels_ * bytes_per_sample_, n - done);
            if (w < 0) {
                if (!recover(w)) return false;
                continue;
            }
            done += static_cast<std::uint32_t>(w);
        }
        in += std::size_t{n} * channels_;
        frames -= n;
    }
    return true;
}

// Mirrors write, but converts only once a whole chunk has arrived in raw_.
bool AlsaPcm::read(float* out, std::uint32_t frames) {
    while (frames > 0) {
        const std::uint32_t n = std::min(frames, period_);
        std::uint32_t done = 0;
        while (done < n) {
            const snd_pcm_sframes_t r = snd_pcm_readi(
                pcm_, raw_.data() + std::size_t{done} * channels_ * bytes_per_sample_, n - done);
            if (r < 0) {
                if (!recover(r)) return false;
                continue;
            }
            done += static_cast<std::uint32_t>(r);
        }
        from_raw(raw_.data(), std::size_t{n} * channels_, static_cast<snd_pcm_format_t>(format_),
                 out);
        out += std::size_t{n} * channels_;
        frames -= n;
    }
    return true;
}

}  // namespace ostrel::fw
