#pragma once
// The short codec name the Overview shows for a track's codec.
#include <string>

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace ostrel {

// "OGG" (Vorbis), "MP3", "AAC", "FLAC", "ALAC", "PCM" (signed 16/24/32-bit
// integers in either byte order, little-endian 32/64-bit floats), else "audio".
std::string codec_name(AVCodecID id);

}  // namespace ostrel
