/*
 * Maps an FFmpeg codec id to the short codec name shown for a track. Vorbis is named after its Ogg
 * container, and every id not listed falls back to "audio".
 */
#include "ostrel-media/codec_name.hpp"

namespace ostrel {

std::string codec_name(AVCodecID id) {
    switch (id) {
        case AV_CODEC_ID_VORBIS:
            return "OGG";
        case AV_CODEC_ID_MP3:
            return "MP3";
        case AV_CODEC_ID_AAC:
            return "AAC";
        case AV_CODEC_ID_FLAC:
            return "FLAC";
        case AV_CODEC_ID_ALAC:
            return "ALAC";
        case AV_CODEC_ID_PCM_S16LE:
        case AV_CODEC_ID_PCM_S16BE:
        case AV_CODEC_ID_PCM_S24LE:
        case AV_CODEC_ID_PCM_S24BE:
        case AV_CODEC_ID_PCM_S32LE:
        case AV_CODEC_ID_PCM_S32BE:
        case AV_CODEC_ID_PCM_F32LE:
        case AV_CODEC_ID_PCM_F64LE:
            return "PCM";
        default:
            return "audio";
    }
}

}  // namespace ostrel
