/*
 * Resamples a whole stereo vector through libsoxr. resample_stereo creates the resampler and
 * reserves the expected output. It then feeds the input in interleaved 4096-frame chunks, draining
 * each into a 16384-frame output buffer, and finally flushes the filter tail with null input. The
 * result is trimmed to round(frames · ratio). Progress rises from 800 toward 1000 after each
 * chunk, and cancel is checked before each one.
 */
#include "ostrel-media/resample.hpp"

#include <soxr.h>

#include <algorithm>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "common/saturate.hpp"

namespace ostrel {

namespace {

// A whole chunk at ratios up to 4 fits one output buffer; higher ratios drain through the inner
// loop.
constexpr std::size_t kChunkFrames = 4096;
constexpr std::size_t kOutputFrames = 16384;

struct SoxrDelete {
    void operator()(soxr* s) const { soxr_delete(s); }
};
using Soxr = std::unique_ptr<soxr, SoxrDelete>;

// Appends soxr's error text to the prefix.
Err<MediaError> resampler_error(const char* what, soxr_error_t e) {
    return Err{MediaError{MediaError::Decode{std::string(what) + e}}};
}

// Linear-phase sinc whose passband ends at 0.95 of the lower Nyquist
// frequency, with about 120 dB of stopband rejection (20-bit precision).
Result<Soxr, MediaError> create_resampler(double ratio_in, double ratio_out) {
    // Interleaved float32 on both sides, matching the L, R layout written into chunk.
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, SOXR_LINEAR_PHASE);
    quality.passband_end = 0.95;
    soxr_error_t error = nullptr;
    Soxr s(soxr_create(ratio_in, ratio_out, 2, &error, &io, &quality, nullptr));
    // Either an error text or a null handle means failure; "failed" stands in when no text was
    // given.
    if (error || !s) return resampler_error("resampler init: ", error ? error : "failed");
    return s;
}

void append(std::vector<StereoFrame>& out, const std::vector<float>& buf, std::size_t frames) {
    for (std::size_t i = 0; i < frames; ++i) out.push_back({buf[2 * i], buf[2 * i + 1]});
}

}  // namespace

Result<std::vector<StereoFrame>, MediaError> resample_stereo(const std::vector<StereoFrame>& frames,
                                                             std::uint32_t in_rate,
                                                             std::uint32_t out_rate,
                                                             std::atomic<std::uint32_t>& progress,
                                                             const std::atomic<bool>& cancel) {
    auto created = create_resampler(in_rate, out_rate);
    if (!created) return Err{std::move(created).error()};
    soxr* s = created.value().get();
    // 1000 frames from 44100 to 48000 Hz gives 1088.4, so length is 1088.
    const double ratio = static_cast<double>(out_rate) / static_cast<double>(in_rate);
    const double exact_len = static_cast<double>(frames.size()) * ratio;
    const auto length = saturating_round<std::size_t>(exact_len);
    std::vector<StereoFrame> out;
    // A damaged header can declare a rate that makes the output absurdly long.
    try {
        // floor plus 16 frames covers the rounded length. A failed allocation becomes a Decode
        // error instead of an uncaught exception.
        out.reserve(saturating_cast<std::size_t>(std::floor(exact_len)) + 16);
    } catch (const std::bad_alloc&) {
        return Err{MediaError{MediaError::Decode{"resample: output too long to hold in memory"}}};
    } catch (const std::length_error&) {
        return Err{MediaError{MediaError::Decode{"resample: output too long to hold in memory"}}};
    }

    // Both buffers are reused across chunks. On the last, short chunk only the first n frames are
    // filled, and soxr is told n.
    std::vector<float> chunk(2 * kChunkFrames);
    std::vector<float> produced(2 * kOutputFrames);
    for (std::size_t pos = 0; pos < frames.size();) {
        if (cancel.load(std::memory_order_relaxed)) return Err{MediaError{MediaError::Cancelled{}}};
        const std::size_t n = std::min(frames.size() - pos, kChunkFrames);
        for (std::size_t i = 0; i < n; ++i) {
            chunk[2 * i] = frames[pos + i][0];
            chunk[2 * i + 1] = frames[pos + i][1];
        }
        // soxr takes what fits in the output; call again until the chunk is in.
        std::size_t taken = 0, made = 0;
        // soxr may take only part of the input when the output fills, and a full output may leave
        // more pending, so this repeats until the input is in and the output comes back short.
        do {
            std::size_t idone = 0;
            if (soxr_error_t e = soxr_process(s, chunk.data() + 2 * taken, n - taken, &idone,
                                              produced.data(), kOutputFrames, &made))
                return resampler_error("resample: ", e);
            append(out, produced, made);
            taken += idone;
            // A call that neither consumed nor produced anything would repeat forever, so the
            // chunk is abandoned.
            if (idone == 0 && made == 0) break;  // never spin on a resampler that is stuck
        } while (taken < n || made == kOutputFrames);
        pos += n;
        // After 2048 of 4096 frames this stores 900, and the last chunk stores 1000.
        progress.store(800 + static_cast<std::uint32_t>(static_cast<double>(pos) /
                                                        static_cast<double>(frames.size()) * 200),
                       std::memory_order_relaxed);
    }
    // End of input: the resampler hands out what its filter still holds.
    std::size_t made = 0;
    // Null input tells soxr the input has ended. Flushing stops once it gives nothing or the
    // target length is reached; an error stops it too, keeping what was already made.
    do {
        if (soxr_process(s, nullptr, 0, nullptr, produced.data(), kOutputFrames, &made)) break;
        append(out, produced, made);
    } while (made > 0 && out.size() < length);
    // The flush can overshoot, so the tail is cut to length; a shorter result is kept as it is.
    if (out.size() > length) out.resize(length);
    return out;
}

}  // namespace ostrel
