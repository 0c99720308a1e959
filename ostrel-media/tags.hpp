#pragma once
// Title and artist from a file's metadata.
#include <optional>
#include <string>
#include <vector>

struct AVDictionary;

namespace ostrel {

struct MetadataTag {
    std::string key;
    std::string value;
};

// The entries of an FFmpeg dictionary, in order, as UTF-8 text.
std::vector<MetadataTag> dictionary_tags(const AVDictionary* dict);

// Visits `tags` in order: a tag that names the track title fills `title`, one
// that names the artist fills `artist`, each only while the slot is empty, so
// the first value found wins.
void read_tags(std::optional<std::string>& title, std::optional<std::string>& artist,
               const std::vector<MetadataTag>& tags);

}  // namespace ostrel
