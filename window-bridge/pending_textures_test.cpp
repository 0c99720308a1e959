// The queue of unpainted texture changes against a GPU kept in memory: what
// it holds stays within the textures' sizes, and the GPU ends up with the
// images it would have had had every change been uploaded at once.
#include "window-bridge/pending_textures.hpp"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace ostrel {
namespace {

// Every byte of the w x h RGBA image is v, so two fills differ wherever their values do.
ColorImage filled(std::uint32_t w, std::uint32_t h, std::uint8_t v) {
    return {w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 4, v)};
}

// Applies texture changes the way the renderer does.
struct MemoryGpu {
    std::map<std::uint64_t, ColorImage> textures;
    // This counts calls to upload, not sets, so a test can tell whether the queue ever uploaded
    // anything.
    int uploads = 0;

    void apply(const TextureSet& s) {
        const ColorImage& img = s.image;
        // This mirrors the queue's size check, so both sides drop the same malformed sets.
        if (img.rgba.size() != std::size_t(img.width) * img.height * 4) return;
        if (!s.pos) {
            textures[s.id] = img;
            return;
        }
        ColorImage& t = textures[s.id];
        const auto [x, y] = *s.pos;
        // A region reaching past the right or bottom edge is dropped whole, not cut, the same as
        // the queue's fits check.
        if (std::uint64_t{x} + img.width > t.width || std::uint64_t{y} + img.height > t.height)
            return;
        for (std::uint32_t r = 0; r < img.height; ++r)
            std::copy_n(&img.rgba[std::size_t(r) * img.width * 4], img.width * 4,
                        &t.rgba[((std::size_t(y) + r) * t.width + x) * 4]);
    }
    void apply(const TexturesDelta& d) {
        for (const TextureSet& s : d.set) apply(s);
        for (std::uint64_t id : d.free) textures.erase(id);
    }
    TextureUploader uploader() {
        // bytes reports the image currently held in memory, so uploads made by the queue itself
        // change what later regions are compared against.
        return {[this](std::uint64_t id) -> std::size_t {
                    const auto t = textures.find(id);
                    return t == textures.end() ? 0 : t->second.rgba.size();
                },
                [this](const std::vector<TextureSet>& sets) {
                    ++uploads;
                    for (const TextureSet& s : sets) apply(s);
                }};
    }
};

TextureSet region(std::uint64_t id, std::uint32_t x, std::uint32_t y, ColorImage image) {
    return {id, std::move(image), std::pair{x, y}, TextureFilter::Linear, {}};
}

TEST(PendingTextures, ColumnsAtAMovingPositionKeepOnlyTheNewestOfEachColumn) {
    MemoryGpu gpu;
    gpu.apply(TextureSet{1, filled(512, 256, 0), std::nullopt, TextureFilter::Linear, "s"});
    // The copy takes every pass at once and is the reference the queue must match after its final
    // apply.
    MemoryGpu painted = gpu;
    TexturesDelta queue;
    // Column n % 512 is written with the value n / 7, so each column is written four or five times
    // and only the newest of each may stay.
    for (std::uint32_t n = 0; n < 4 * 512 + 100; ++n) {
        TexturesDelta pass;
        pass.set.push_back(region(1, n % 512, 0, filled(1, 256, std::uint8_t(n / 7))));
        painted.apply(pass);
        pending_textures_add(queue, std::move(pass), gpu.uploader());
        // The bound is the texture's own size, 512 * 256 * 4 bytes.
        ASSERT_LE(pending_textures_bytes(queue), 512u * 256 * 4) << n;
    }
    // A later column at the same x lies inside the earlier one and replaces it, so one 1x256
    // region per column remains.
    EXPECT_EQ(queue.set.size(), 512u);
    // The queued bytes reach exactly gpu.bytes(1) but never exceed it, so nothing is uploaded.
    EXPECT_EQ(gpu.uploads, 0);
    gpu.apply(queue);
    EXPECT_EQ(gpu.textures.at(1).rgba, painted.textures.at(1).rgba);
}

TEST(PendingTextures, AWholeImageTakesInLaterRegionsAndKeepsTheRegistrationLabel) {
    MemoryGpu gpu;
    TexturesDelta queue;
    TexturesDelta pass;
    pass.set.push_back({7, filled(4, 4, 1), std::nullopt, TextureFilter::Linear, "atlas"});
    pass.set.push_back(region(7, 1, 1, filled(2, 2, 9)));
    pass.set.push_back(region(7, 3, 3, filled(2, 2, 9)));  // outside: dropped
    // This second whole image replaces the first image and takes over its label "atlas", since it
    // brings none of its own.
    pass.set.push_back({7, filled(4, 4, 2), std::nullopt, TextureFilter::Nearest, {}});
    pass.set.push_back(region(7, 0, 0, filled(1, 1, 5)));
    pending_textures_add(queue, std::move(pass), gpu.uploader());
    ASSERT_EQ(queue.set.size(), 1u);
    const TextureSet& s = queue.set[0];
    EXPECT_FALSE(s.pos);
    EXPECT_EQ(s.name, "atlas");
    EXPECT_EQ(s.filter, TextureFilter::Linear);  // the last change's
    // Byte 0 is the pixel the 1x1 region wrote, while byte 4, the next pixel, still holds the
    // second image's fill of 2.
    EXPECT_EQ(s.image.rgba[0], 5);
    EXPECT_EQ(s.image.rgba[4], 2);
}

TEST(PendingTextures, AFreedTextureDropsItsChanges) {
    MemoryGpu gpu;
    gpu.apply(TextureSet{3, filled(8, 8, 0), std::nullopt, TextureFilter::Linear, {}});
    TexturesDelta queue;
    TexturesDelta pass;
    pass.set.push_back(region(3, 0, 0, filled(2, 2, 1)));
    pass.set.push_back({4, filled(2, 2, 1), std::nullopt, TextureFilter::Linear, {}});
    // Texture 3 lives on the GPU and texture 4 only in this pass; both are freed after their sets
    // in the same pass.
    pass.free = {3, 4};
    pending_textures_add(queue, std::move(pass), gpu.uploader());
    TexturesDelta again;
    // Freeing 3 a second time must not list it twice.
    again.free = {3};
    pending_textures_add(queue, std::move(again), gpu.uploader());
    EXPECT_TRUE(queue.set.empty());
    EXPECT_EQ(queue.free, (std::vector<std::uint64_t>{3, 4}));
}

// Regions that overlap without one covering the other pile up until they
// pass the texture's size and are then uploaded, in order.
TEST(PendingTextures, RandomChangesStayWithinTheTexturesAndEndAsIfAllWereUploaded) {
    struct Texture {
        std::uint64_t id;
        std::uint32_t w, h;
    };
    const Texture kTextures[] = {{1, 64, 32}, {2, 16, 16}, {3, 300, 1}};
    std::size_t bound = 0;
    MemoryGpu gpu;
    for (const Texture& t : kTextures) {
        gpu.apply(TextureSet{t.id, filled(t.w, t.h, 0), std::nullopt, TextureFilter::Linear, {}});
        // bound sums the sizes of all three textures, the most the queue may ever hold.
        bound += std::size_t(t.w) * t.h * 4;
    }
    MemoryGpu painted = gpu;
    TexturesDelta queue;
    // The seed is fixed, so a failing pass number can be reproduced.
    std::mt19937 rng(12345);
    auto below = [&rng](std::uint32_t n) { return std::uint32_t(rng() % n); };
    for (int n = 0; n < 20000; ++n) {
        TexturesDelta pass;
        for (std::uint32_t k = below(3); k > 0; --k) {
            const Texture& t = kTextures[below(3)];
            const auto v = std::uint8_t(rng());
            // About one set in 200 is a whole image, which resets everything queued for that
            // texture.
            if (below(200) == 0) {
                pass.set.push_back(
                    {t.id, filled(t.w, t.h, v), std::nullopt, TextureFilter::Linear, {}});
                continue;
            }
            // Now and then a region that reaches out of the texture.
            const std::uint32_t w = 1 + below(std::min(t.w, 9u)), h = 1 + below(std::min(t.h, 9u));
            // x ranges up to t.w - w + 1, one past the last position that fits, so some regions
            // overhang the right edge; y always fits.
            pass.set.push_back(
                region(t.id, below(t.w - w + 2), below(t.h - h + 1), filled(w, h, v)));
        }
        painted.apply(pass);
        pending_textures_add(queue, std::move(pass), gpu.uploader());
        ASSERT_LE(pending_textures_bytes(queue), bound) << n;
    }
    // Overlapping regions that do not cover one another must have pushed some texture past its
    // size at least once.
    EXPECT_GT(gpu.uploads, 0);
    // Applying what is still queued completes the images, which must then equal the reference.
    gpu.apply(queue);
    for (const Texture& t : kTextures)
        EXPECT_EQ(gpu.textures.at(t.id).rgba, painted.textures.at(t.id).rgba) << t.id;
}

}  // namespace
}  // namespace ostrel
