#pragma once
// 32-bit float WAV files for tests, which may hold what no encoder writes:
// NaN and infinite samples.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace ostrel::test {

// `samples` interleaved, `channels` per frame, at `rate`.
inline void write_float_wav(const std::filesystem::path& p, const std::vector<float>& samples,
                            std::uint32_t channels, std::uint32_t rate) {
    std::ofstream out(p, std::ios::binary);
    const auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 4);
    out << "RIFF";
    put(36 + data_bytes, 4);
    out << "WAVEfmt ";
    put(16, 4);
    put(3, 2);  // IEEE float
    put(channels, 2);
    put(rate, 4);
    put(rate * channels * 4, 4);
    put(channels * 4, 2);
    put(32, 2);
    out << "data";
    put(data_bytes, 4);
    out.write(reinterpret_cast<const char*>(samples.data()), data_bytes);
}

}  // namespace ostrel::test
