/*
 * Decodes the best audio stream of a file with libavformat and libavcodec, converts each decoded
 * frame to interleaved 32-bit floats with libswresample at the same rate and layout, and feeds the
 * floats to a libebur128 meter. The entry function builds the decoder, the converter and the meter
 * into a Reference, then reads packets, calling drain after each packet the decoder takes and once
 * more after the end-of-stream flush. Every library object is held by a unique_ptr whose deleter
 * calls that library's free function, so each early error return releases what was built so far.
 */
#include "bench/ffmpeg_ebur128_reference.hpp"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

namespace ostrel::bench {

namespace {

// The library free functions take the pointer's address, so each deleter passes the address of its
// own copy of the pointer.
struct FormatClose {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct SwrFree {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct Ebur128Free {
    void operator()(ebur128_state* s) const { ebur128_destroy(&s); }
};

// Turns an AVERROR code into "what: message"; the zeroed buffer is sized to the library's maximum
// error text.
std::string av_text(const std::string& what, int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return what + ": " + buf;
}

// The decoder, the converter and the meter of one open file.
struct Reference {
    std::unique_ptr<AVCodecContext, CodecFree> decoder;
    std::unique_ptr<SwrContext, SwrFree> convert;
    std::unique_ptr<ebur128_state, Ebur128Free> meter;
    std::unique_ptr<AVFrame, FrameFree> frame{av_frame_alloc()};
    std::vector<float> interleaved;
};

// Converts and meters every frame the decoder has ready.
int drain(Reference& r) {
    // Read once: the converter keeps the decoder's layout, so every converted frame has this many
    // floats per sample.
    const int channels = r.decoder->ch_layout.nb_channels;
    for (;;) {
        const int got = avcodec_receive_frame(r.decoder.get(), r.frame.get());
        // EAGAIN means the decoder needs another packet, and EOF comes only after the flush;
        // neither is an error, so drain returns 0.
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return 0;
        if (got < 0) return got;
        const int n = r.frame->nb_samples;
        // One float per channel per sample, for example 1152 stereo samples need 2304 floats; the
        // buffer is reused from frame to frame.
        r.interleaved.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(channels));
        auto* out = reinterpret_cast<std::uint8_t*>(r.interleaved.data());
        const int done = swr_convert(r.convert.get(), &out, n,
                                     const_cast<const std::uint8_t**>(r.frame->extended_data), n);
        // Only the `done` samples the converter actually wrote are metered, which may be fewer
        // than the frame held.
        if (done < 0) return done;
        // Any libebur128 failure is reported as AVERROR(ENOMEM), so the caller can word it with
        // av_strerror like the other errors.
        if (ebur128_add_frames_float(r.meter.get(), r.interleaved.data(),
                                     static_cast<std::size_t>(done)) != EBUR128_SUCCESS)
            return AVERROR(ENOMEM);
        // Releases the frame's buffers before the loop asks the decoder for the next frame.
        av_frame_unref(r.frame.get());
    }
}

}  // namespace

Result<ReferenceReading, std::string> ffmpeg_ebur128_analysis(const std::string& path) {
    AVFormatContext* opened = nullptr;
    if (const int e = avformat_open_input(&opened, path.c_str(), nullptr, nullptr); e < 0)
        return Err{av_text("open " + path, e)};
    const std::unique_ptr<AVFormatContext, FormatClose> format(opened);
    if (const int e = avformat_find_stream_info(format.get(), nullptr); e < 0)
        return Err{av_text("probe " + path, e)};
    const AVCodec* codec = nullptr;
    // Picks the stream and sets `codec` to its decoder; a negative result is an AVERROR code that
    // goes into the message.
    const int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream < 0) return Err{av_text("no audio in " + path, stream)};

    Reference r;
    r.decoder.reset(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(r.decoder.get(), format->streams[stream]->codecpar);
    // As the ffmpeg program does: the decoder trims an MP3's padding by it.
    r.decoder->pkt_timebase = format->streams[stream]->time_base;
    if (const int e = avcodec_open2(r.decoder.get(), codec, nullptr); e < 0)
        return Err{av_text("decoder for " + path, e)};
    AVChannelLayout& layout = r.decoder->ch_layout;
    const int rate = r.decoder->sample_rate;
    SwrContext* swr = nullptr;
    // Input and output share the layout and rate, so only the sample format changes and the sample
    // counts stay equal.
    if (swr_alloc_set_opts2(&swr, &layout, AV_SAMPLE_FMT_FLT, rate, &layout, r.decoder->sample_fmt,
                            rate, 0, nullptr) < 0 ||
        swr_init(swr) < 0) {
        swr_free(&swr);
        return Err{"sample conversion for " + path};
    }
    r.convert.reset(swr);
    // The meter uses the decoder's channel count and rate, and true peak is read per channel
    // below.
    r.meter.reset(ebur128_init(
        static_cast<unsigned>(layout.nb_channels), static_cast<unsigned long>(rate),
        EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK | EBUR128_MODE_SAMPLE_PEAK));
    if (!r.meter) return Err{"libebur128 for " + path};

    const std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    // Packets of other streams are only released, never decoded.
    while (av_read_frame(format.get(), packet.get()) >= 0) {
        if (packet->stream_index == stream &&
            avcodec_send_packet(r.decoder.get(), packet.get()) >= 0)
            if (const int e = drain(r); e < 0) return Err{av_text("decode " + path, e)};
        // Each packet is unreferenced whatever its stream, so av_read_frame gets an empty packet
        // to refill.
        av_packet_unref(packet.get());
    }
    // A null packet puts the decoder into draining mode; the drain after it collects the buffered
    // frames until AVERROR_EOF.
    avcodec_send_packet(r.decoder.get(), nullptr);
    if (const int e = drain(r); e < 0) return Err{av_text("decode " + path, e)};

    ReferenceReading reading;
    ebur128_loudness_global(r.meter.get(), &reading.integrated);
    ebur128_loudness_range(r.meter.get(), &reading.range);
    double peak = 0;
    // Keeps the largest linear true peak over all channels before the conversion to decibels.
    for (unsigned c = 0; c < static_cast<unsigned>(layout.nb_channels); ++c) {
        double p = 0;
        ebur128_true_peak(r.meter.get(), c, &p);
        peak = std::max(peak, p);
    }
    // For example a linear peak of 0.5 gives about -6.02 dBTP, and a peak of 0 gives minus
    // infinity.
    reading.true_peak = 20 * std::log10(peak);
    return reading;
}

}  // namespace ostrel::bench
