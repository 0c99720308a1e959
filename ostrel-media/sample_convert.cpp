/*
 * Converts one decoded AVFrame in an integer or float sample format into interleaved 32-bit
 * floats. convert_to_interleaved_f32 maps each planar format onto its packed type and dispatches
 * to convert, which reads every sample through sample_at. sample_at scales integers by the
 * magnitude of their most negative value. Any other format returns false without converting.
 */
#include "ostrel-media/sample_convert.hpp"

#include <cstdint>
#include <cstring>

extern "C" {
#include <libavutil/samplefmt.h>
}

namespace ostrel {

namespace {

// Reads sample `i` of type T from `p` as a float.
template <class T>
float sample_at(const std::uint8_t* p, std::size_t i) {
    T v;
    // memcpy reads from a byte pointer without alignment or aliasing concerns.
    std::memcpy(&v, p + i * sizeof(T), sizeof(T));
    // Unsigned 8-bit is offset binary: 0 gives -1, 128 gives 0 and 255 gives 0.9921875.
    if constexpr (std::is_same_v<T, std::uint8_t>) return (static_cast<float>(v) - 128.0f) / 128.0f;
    // -32768 gives -1 and 32767 gives about 0.99997.
    if constexpr (std::is_same_v<T, std::int16_t>) return static_cast<float>(v) / 32768.0f;
    if constexpr (std::is_same_v<T, std::int32_t>)
        return static_cast<float>(static_cast<double>(v) / 2147483648.0);
    if constexpr (std::is_same_v<T, std::int64_t>)
        return static_cast<float>(static_cast<double>(v) / 9223372036854775808.0);
    // Float samples pass through unchanged, whatever their value.
    if constexpr (std::is_same_v<T, float>) return v;
    if constexpr (std::is_same_v<T, double>) return static_cast<float>(v);
}

template <class T>
void convert(const AVFrame& frame, std::size_t channels, bool planar, float* out) {
    const std::size_t frames = static_cast<std::size_t>(frame.nb_samples);
    if (planar) {
        for (std::size_t c = 0; c < channels; ++c) {
            // Planar: channel c has its own plane, written into every channels-th slot of out.
            const std::uint8_t* plane = frame.extended_data[c];
            for (std::size_t i = 0; i < frames; ++i) out[i * channels + c] = sample_at<T>(plane, i);
        }
    } else {
        // Packed: one plane already interleaved, read in order.
        const std::uint8_t* data = frame.extended_data[0];
        for (std::size_t i = 0; i < frames * channels; ++i) out[i] = sample_at<T>(data, i);
    }
}

}  // namespace

bool convert_to_interleaved_f32(const AVFrame& frame, std::size_t channels,
                                std::vector<float>& out) {
    const auto format = static_cast<AVSampleFormat>(frame.format);
    const bool planar = av_sample_fmt_is_planar(format) != 0;
    const std::size_t needed = static_cast<std::size_t>(frame.nb_samples) * channels;
    // out only grows, so a reused vector keeps its size, and only the first `needed` values hold
    // this frame.
    if (out.size() < needed) out.resize(needed);
    // Planar and packed variants share one case here, since planarity is already held in `planar`.
    switch (av_get_packed_sample_fmt(format)) {
        case AV_SAMPLE_FMT_U8:
            convert<std::uint8_t>(frame, channels, planar, out.data());
            break;
        case AV_SAMPLE_FMT_S16:
            convert<std::int16_t>(frame, channels, planar, out.data());
            break;
        case AV_SAMPLE_FMT_S32:
            convert<std::int32_t>(frame, channels, planar, out.data());
            break;
        case AV_SAMPLE_FMT_S64:
            convert<std::int64_t>(frame, channels, planar, out.data());
            break;
        case AV_SAMPLE_FMT_FLT:
            convert<float>(frame, channels, planar, out.data());
            break;
        case AV_SAMPLE_FMT_DBL:
            convert<double>(frame, channels, planar, out.data());
            break;
        default:
            return false;
    }
    return true;
}

}  // namespace ostrel
