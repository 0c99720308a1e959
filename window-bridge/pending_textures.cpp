/*
 * pending_textures_add walks one pass's texture sets in order and skips any whose byte count does
 * not match its size. A whole image replaces every queued set of its id. A region is either
 * written into a queued whole image of its id, or appended after the queued regions it covers are
 * dropped. When a texture's queued bytes then exceed what the GPU holds for it, all its queued
 * sets are handed to the TextureUploader in order and leave the queue. Frees drop the id's queued
 * sets and are listed once each.
 */
#include "window-bridge/pending_textures.hpp"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

namespace ostrel {
namespace {

// The renderer ignores an image whose bytes do not match its size.
bool well_formed(const ColorImage& image) {
    // The product is taken in size_t rather than 32 bits; for example, a 2x3 image needs 24 bytes.
    return image.rgba.size() == std::size_t(image.width) * image.height * 4;
}

bool fits(const ColorImage& region, std::pair<std::uint32_t, std::uint32_t> pos,
          std::uint32_t width, std::uint32_t height) {
    // The sums are taken in 64 bits, so a position near the 32-bit maximum cannot wrap round to a
    // small value and pass.
    return std::uint64_t{pos.first} + region.width <= width &&
           std::uint64_t{pos.second} + region.height <= height;
}

// Whether the region update `inner` lies inside the region update `outer`.
bool inside(const TextureSet& inner, const TextureSet& outer) {
    const auto [ix, iy] = *inner.pos;
    const auto [ox, oy] = *outer.pos;
    // Checking this first also keeps the subtractions below from going negative in unsigned
    // arithmetic.
    if (ix < ox || iy < oy) return false;
    return fits(inner.image, {ix - ox, iy - oy}, outer.image.width, outer.image.height);
}

void write_region(ColorImage& into, const ColorImage& region,
                  std::pair<std::uint32_t, std::uint32_t> pos) {
    const std::size_t row = std::size_t(region.width) * 4;
    for (std::uint32_t r = 0; r < region.height; ++r) {
        // Row r starts at column pos.first of row pos.second + r. For example, pos (1,1) into a
        // 4-wide image with r = 0 gives at = (1*4 + 1)*4 = 20.
        const std::size_t at = ((std::size_t(pos.second) + r) * into.width + pos.first) * 4;
        std::memcpy(&into.rgba[at], &region.rgba[r * row], row);
    }
}

TextureSet* queued_whole(TexturesDelta& queue, std::uint64_t id) {
    const auto it = std::find_if(queue.set.begin(), queue.set.end(),
                                 [id](const TextureSet& t) { return t.id == id && !t.pos; });
    return it == queue.set.end() ? nullptr : &*it;
}

void drop_sets(TexturesDelta& queue, std::uint64_t id) {
    std::erase_if(queue.set, [id](const TextureSet& t) { return t.id == id; });
}

void add_whole(TexturesDelta& queue, TextureSet s) {
    // The label comes with the texture's registration only.
    if (TextureSet* earlier = queued_whole(queue, s.id); earlier && s.name.empty())
        s.name = std::move(earlier->name);
    // Every queued set of the id, whole or region, is overwritten by the new whole image, so none
    // of them is kept.
    drop_sets(queue, s.id);
    queue.set.push_back(std::move(s));
}

void upload_sets_of(TexturesDelta& queue, std::uint64_t id, const TextureUploader& gpu) {
    // stable_partition keeps both groups in their original order, so the upload applies this
    // texture's sets in the order they came.
    const auto others = std::stable_partition(queue.set.begin(), queue.set.end(),
                                              [id](const TextureSet& t) { return t.id != id; });
    std::vector<TextureSet> now(std::make_move_iterator(others),
                                std::make_move_iterator(queue.set.end()));
    queue.set.erase(others, queue.set.end());
    gpu.upload(now);
}

void add_region(TexturesDelta& queue, TextureSet s, const TextureUploader& gpu) {
    if (TextureSet* whole = queued_whole(queue, s.id)) {
        // A region outside the texture is dropped, as the renderer would.
        if (fits(s.image, *s.pos, whole->image.width, whole->image.height)) {
            write_region(whole->image, s.image, *s.pos);
            // The whole image takes the region's filter, since the last change sets it.
            whole->filter = s.filter;
        }
        return;
    }
    const std::uint64_t id = s.id;
    // Queued regions of the same id that lie inside the new one would be overwritten by it.
    // Dropping them keeps the rule that no queued region lies inside a later one.
    std::erase_if(queue.set, [&s](const TextureSet& t) { return t.id == s.id && inside(t, s); });
    queue.set.push_back(std::move(s));
    std::size_t queued = 0;
    for (const TextureSet& t : queue.set)
        if (t.id == id) queued += t.image.rgba.size();
    // When the GPU has no image for the id, bytes returns 0, so any region is uploaded at once.
    if (queued > gpu.bytes(id)) upload_sets_of(queue, id, gpu);
}

}  // namespace

void pending_textures_add(TexturesDelta& queue, TexturesDelta&& pass, const TextureUploader& gpu) {
    for (TextureSet& s : pass.set) {
        if (!well_formed(s.image)) continue;
        if (s.pos) {
            add_region(queue, std::move(s), gpu);
        } else {
            add_whole(queue, std::move(s));
        }
    }
    // Frees are handled after all of the pass's sets, so they also drop sets of this id that this
    // same pass queued just above.
    for (std::uint64_t id : pass.free) {
        drop_sets(queue, id);
        if (std::find(queue.free.begin(), queue.free.end(), id) == queue.free.end())
            queue.free.push_back(id);
    }
}

std::size_t pending_textures_bytes(const TexturesDelta& queue) {
    std::size_t bytes = 0;
    for (const TextureSet& s : queue.set) bytes += s.image.rgba.size();
    return bytes;
}

}  // namespace ostrel
