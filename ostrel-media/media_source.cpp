/*
 * Opens an audio file as a regular-file descriptor and hands it to libavformat through custom read
 * and seek callbacks. The first audio track with a known codec is chosen and its decoder opened.
 * open_media must succeed before decode_track, which uses the format, decoder and stream_index it
 * fills. decode_track reads packets and decodes those of the chosen track. It converts each frame
 * to interleaved floats with non-finite samples zeroed and hands the result to a sink. The
 * MediaSource owns the descriptor, IO context, format and decoder, so every early error return
 * leaves their release to its destructor.
 */
#include "ostrel-media/media_source.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "ostrel-dsp/input_sample.hpp"
#include "ostrel-media/av_log_route.hpp"
#include "ostrel-media/path_text.hpp"
#include "ostrel-media/sample_convert.hpp"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace ostrel {

namespace {

constexpr int kIoBufferSize = 64 * 1024;

Err<MediaError> decode_error(std::string text) {
    return Err{MediaError{MediaError::Decode{std::move(text)}}};
}

Err<MediaError> open_error(std::error_code error) {
    return Err{MediaError{MediaError::Open{error}}};
}

// errno is read here, directly after the failing call, before anything else can overwrite it.
Err<MediaError> open_error_from_errno() { return open_error({errno, std::generic_category()}); }

// Only regular files are read: a FIFO without a writer would block in open()
// and a device may never end, both out of the cancel flag's reach. The open
// does not wait (O_NONBLOCK), and blocking reads are restored once the file
// is known to be regular.
Result<Unit, MediaError> open_regular_file(MediaSource& src, const std::string& path) {
    // O_NONBLOCK keeps the open of a FIFO that has no writer from waiting; O_CLOEXEC keeps the
    // descriptor from leaking into child processes.
    src.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (src.fd < 0) return open_error_from_errno();
    struct stat st {};
    // Calling fstat on the descriptor rather than the path checks the very file that was opened.
    if (::fstat(src.fd, &st) != 0) return open_error_from_errno();
    if (!S_ISREG(st.st_mode)) return open_error(not_a_regular_file());
    const int flags = ::fcntl(src.fd, F_GETFL);
    // With O_NONBLOCK cleared, reads wait for data instead of failing with EAGAIN.
    if (flags < 0 || ::fcntl(src.fd, F_SETFL, flags & ~O_NONBLOCK) < 0)
        return open_error_from_errno();
    // A size of zero leaves file_size at its default, which means unknown.
    if (st.st_size > 0) src.file_size = static_cast<std::uint64_t>(st.st_size);
    return Unit{};
}

// Read callback: returns the byte count, AVERROR_EOF at end of file, retries when interrupted, and
// maps any other errno to an AVERROR code.
int read_file(void* opaque, std::uint8_t* buf, int size) {
    const int fd = static_cast<MediaSource*>(opaque)->fd;
    for (;;) {
        const ssize_t n = ::read(fd, buf, static_cast<std::size_t>(size));
        if (n > 0) return static_cast<int>(n);
        if (n == 0) return AVERROR_EOF;
        if (errno != EINTR) return AVERROR(errno);
    }
}

std::int64_t seek_file(void* opaque, std::int64_t offset, int whence) {
    const int fd = static_cast<MediaSource*>(opaque)->fd;
    // AVSEEK_SIZE asks for the total size rather than a seek, and it is answered from fstat.
    if (whence & AVSEEK_SIZE) {
        struct stat st {};
        return ::fstat(fd, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : AVERROR(errno);
    }
    // AVSEEK_FORCE is removed so that lseek receives a plain SEEK_SET, SEEK_CUR or SEEK_END.
    const off_t r = ::lseek(fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    return r < 0 ? AVERROR(errno) : static_cast<std::int64_t>(r);
}

// Demuxers that would open further files or URLs named inside the file
// (playlists, references) are refused: only the chosen file is read. Some
// open them through the context (io_open), others through a protocol of
// their own, which the empty protocol list refuses.
int refuse_nested_open(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    return AVERROR(EPERM);
}

std::optional<std::uint64_t> declared_frames(const AVStream& st, int sample_rate) {
    if (st.duration == AV_NOPTS_VALUE || st.duration <= 0) return std::nullopt;
    // The duration is rescaled from the stream's time base to sample frames: 2000 ticks at 1/1000
    // s and 44100 Hz give 88200 frames.
    const std::int64_t frames = av_rescale_q(st.duration, st.time_base, AVRational{1, sample_rate});
    if (frames <= 0) return std::nullopt;
    return static_cast<std::uint64_t>(frames);
}

// Lossy codecs have no bit depth, whatever sample size their container
// records (an MP4 sample entry always says 16).
std::optional<std::uint32_t> declared_bits(const AVCodecParameters& par) {
    if (par.bits_per_raw_sample > 0) return static_cast<std::uint32_t>(par.bits_per_raw_sample);
    // The coded sample size is trusted only for codecs with an exact size per sample, such as PCM;
    // lossy codecs get none.
    if (av_get_exact_bits_per_sample(par.codec_id) > 0 && par.bits_per_coded_sample > 0)
        return static_cast<std::uint32_t>(par.bits_per_coded_sample);
    return std::nullopt;
}

// The first track whose codec is known, among the audio tracks.
int choose_track(const AVFormatContext& fmt) {
    for (unsigned i = 0; i < fmt.nb_streams; ++i) {
        const AVCodecParameters& par = *fmt.streams[i]->codecpar;
        if (par.codec_type == AVMEDIA_TYPE_AUDIO && par.codec_id != AV_CODEC_ID_NONE)
            return static_cast<int>(i);
    }
    return -1;
}

Result<Unit, MediaError> open_stream(MediaSource& src, const std::string& path) {
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferSize));
    // The IO context reads only (the write flag is 0), has no write callback, and passes src as
    // the opaque value to both callbacks.
    src.io = buffer
                 ? avio_alloc_context(buffer, kIoBufferSize, 0, &src, read_file, nullptr, seek_file)
                 : nullptr;
    if (!src.io) {
        // Only the buffer needs freeing here, since no context took it; once the context exists,
        // the destructor frees io->buffer.
        av_free(buffer);
        return decode_error(av_error_text(AVERROR(ENOMEM)));
    }
    src.format = avformat_alloc_context();
    if (!src.format) return decode_error(av_error_text(AVERROR(ENOMEM)));
    src.format->pb = src.io;
    // With the custom IO flag, closing the format context leaves pb alone, so the destructor frees
    // the IO context itself.
    src.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    src.format->io_open = refuse_nested_open;
    src.format->protocol_whitelist = av_strdup("none");
    if (!src.format->protocol_whitelist) return decode_error(av_error_text(AVERROR(ENOMEM)));
    const std::string_view ext = path_extension(path);
    // The demuxer gets a name built from the extension, such as "input.flac", and never the real
    // path; it is empty when the path has no extension.
    const std::string hint = ext.empty() ? std::string() : "input." + lossy_utf8(ext);
    // On failure avformat_open_input frees the context and sets src.format to null, which the
    // destructor's close then accepts.
    if (const int r = avformat_open_input(&src.format, hint.c_str(), nullptr, nullptr); r < 0)
        return decode_error(av_error_text(r));
    // Stream probing fills in codec parameters such as the sample rate that are read right after.
    if (const int r = avformat_find_stream_info(src.format, nullptr); r < 0)
        return decode_error(av_error_text(r));
    return Unit{};
}

Result<Unit, MediaError> open_decoder(MediaSource& src) {
    const AVStream& st = *src.format->streams[src.stream_index];
    const AVCodec* codec = avcodec_find_decoder(st.codecpar->codec_id);
    if (!codec) return decode_error(av_error_text(AVERROR_DECODER_NOT_FOUND));
    src.decoder = avcodec_alloc_context3(codec);
    if (!src.decoder) return decode_error(av_error_text(AVERROR(ENOMEM)));
    if (const int r = avcodec_parameters_to_context(src.decoder, st.codecpar); r < 0)
        return decode_error(av_error_text(r));
    // The decoder is told the stream's time base so it reads packet timestamps in the right units.
    src.decoder->pkt_timebase = st.time_base;
    if (const int r = avcodec_open2(src.decoder, codec, nullptr); r < 0)
        return decode_error(av_error_text(r));
    return Unit{};
}

// What one step of the packet loop leads to.
enum class Step { Next, End };

// Takes every frame the decoder has ready.
Result<Step, MediaError> receive_frames(MediaSource& src, AVFrame* frame,
                                        std::vector<float>& converted,
                                        const std::function<void(const DecodedBuffer&)>& sink) {
    for (;;) {
        const int r = avcodec_receive_frame(src.decoder, frame);
        // EAGAIN means the decoder needs more input. Invalid data is skipped the same way, so a
        // damaged frame does not end the decode.
        if (r == AVERROR(EAGAIN) || r == AVERROR_INVALIDDATA) return Step::Next;
        if (r == AVERROR_EOF) return Step::End;
        if (r < 0) return decode_error(av_error_text(r));
        // A buffer without channels carries nothing to read.
        const auto channels = static_cast<std::size_t>(frame->ch_layout.nb_channels);
        const auto frames = static_cast<std::size_t>(frame->nb_samples);
        // Frames with no channels or samples, or that fail conversion, reach no sink but are still
        // unreferenced below.
        if (channels > 0 && frames > 0 && convert_to_interleaved_f32(*frame, channels, converted)) {
            const std::uint64_t non_finite =
                silence_non_finite(std::span(converted).first(frames * channels));
            // The buffer points into converted, which the next frame overwrites, so the sink must
            // not keep the pointer after it returns.
            sink(DecodedBuffer{converted.data(), frames, channels, non_finite});
        }
        // The frame is unreferenced so the next receive call can fill it.
        av_frame_unref(frame);
    }
}

// Feeds one packet (or the end of the stream, for null) to the decoder.
Result<Step, MediaError> decode_packet(MediaSource& src, const AVPacket* packet, AVFrame* frame,
                                       std::vector<float>& converted,
                                       const std::function<void(const DecodedBuffer&)>& sink) {
    const int r = avcodec_send_packet(src.decoder, packet);
    // A rejected packet is skipped rather than failing the decode. EOF from sending means the
    // decoder has already been flushed.
    if (r == AVERROR_INVALIDDATA) return Step::Next;
    if (r == AVERROR_EOF) return Step::End;
    if (r < 0) return decode_error(av_error_text(r));
    return receive_frames(src, frame, converted, sink);
}

struct PacketFree {
    // av_packet_free and av_frame_free take a pointer to the pointer; these deleters adapt them
    // for unique_ptr.
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};

}  // namespace

// The decoder and format context are released before the IO context and descriptor they read
// through. io->buffer is freed rather than the original buffer, because the library may have
// replaced it.
MediaSource::~MediaSource() {
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    if (io) av_freep(&io->buffer);
    avio_context_free(&io);
    if (fd >= 0) ::close(fd);
}

std::string av_error_text(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return lossy_utf8(text);
}

Result<std::unique_ptr<MediaSource>, MediaError> open_media(const std::string& path) {
    // libav logging is routed to the program's logger before any library call that might log.
    route_av_log_to_logger();
    auto src = std::make_unique<MediaSource>();
    if (auto r = open_regular_file(*src, path); !r) return Err{std::move(r).error()};
    if (auto r = open_stream(*src, path); !r) return Err{std::move(r).error()};
    src->stream_index = choose_track(*src->format);
    if (src->stream_index < 0) return Err{MediaError{MediaError::NoTrack{}}};
    AVStream& stream = *src->format->streams[src->stream_index];
    for (unsigned i = 0; i < src->format->nb_streams; ++i)
        if (static_cast<int>(i) != src->stream_index)
            src->format->streams[i]->discard = AVDISCARD_ALL;

    const AVCodecParameters& par = *stream.codecpar;
    // A positive rate is required because it becomes the denominator of the time base in
    // declared_frames.
    if (par.sample_rate <= 0) return decode_error("file does not declare a sample rate");
    src->track.codec_id = par.codec_id;
    src->track.sample_rate = static_cast<std::uint32_t>(par.sample_rate);
    src->track.total_frames = declared_frames(stream, par.sample_rate);
    src->track.bits_per_sample = declared_bits(par);
    if (auto r = open_decoder(*src); !r) return Err{std::move(r).error()};
    return src;
}

Result<Unit, MediaError> decode_track(MediaSource& src, const std::atomic<bool>& cancel,
                                      const std::function<void(const DecodedBuffer&)>& sink) {
    const std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    const std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    if (!packet || !frame) return decode_error(av_error_text(AVERROR(ENOMEM)));
    std::vector<float> converted;
    // Cancel is checked once before the first read and again after each packet, never during one.
    if (cancel.load(std::memory_order_relaxed)) return Err{MediaError{MediaError::Cancelled{}}};
    for (;;) {
        const int r = av_read_frame(src.format, packet.get());
        if (r == AVERROR_EOF) break;
        if (r < 0) return decode_error(av_error_text(r));
        Result<Step, MediaError> step = Step::Next;
        // Packets from other streams are still read but pass straight to unref.
        if (packet->stream_index == src.stream_index)
            step = decode_packet(src, packet.get(), frame.get(), converted, sink);
        // The packet is unreferenced before the error check so that an early return does not keep
        // its data.
        av_packet_unref(packet.get());
        if (!step) return Err{std::move(step).error()};
        if (cancel.load(std::memory_order_relaxed)) return Err{MediaError{MediaError::Cancelled{}}};
        // When the decoder reports its end, the method returns without the flush below.
        if (step.value() == Step::End) return Unit{};
    }
    // The decoder may still hold frames at the end of the stream.
    if (auto r = decode_packet(src, nullptr, frame.get(), converted, sink); !r)
        return Err{std::move(r).error()};
    return Unit{};
}

}  // namespace ostrel
