#include "ostrel-media/tags.hpp"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "ostrel-media/path_text.hpp"

extern "C" {
#include <libavutil/dict.h>
}

namespace ostrel {

namespace {

// FFmpeg gives tags their generic names ("title", "artist") for every
// container, but keeps the case of Vorbis comments ("TITLE").
bool names(std::string_view key, std::string_view generic) {
    return std::ranges::equal(key, generic, [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

}  // namespace

std::vector<MetadataTag> dictionary_tags(const AVDictionary* dict) {
    std::vector<MetadataTag> tags;
    const AVDictionaryEntry* e = nullptr;
    while ((e = av_dict_get(dict, "", e, AV_DICT_IGNORE_SUFFIX)))
        tags.push_back(MetadataTag{lossy_utf8(e->key), lossy_utf8(e->value)});
    return tags;
}

void read_tags(std::optional<std::string>& title, std::optional<std::string>& artist,
               const std::vector<MetadataTag>& tags) {
    for (const MetadataTag& tag : tags) {
        if (!title && names(tag.key, "title")) title = tag.value;
        if (!artist && names(tag.key, "artist")) artist = tag.value;
    }
}

}  // namespace ostrel
