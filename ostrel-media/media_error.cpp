/*
 * Turns each MediaError alternative into the text the user sees. It also defines the error
 * category behind the "not a regular file" open failure, so that failure travels as an ordinary
 * std::error_code.
 */
#include "ostrel-media/media_error.hpp"

#include "ostrel-dsp/rate_support.hpp"

namespace ostrel {

namespace {

struct Display {
    std::string operator()(const MediaError::Open& e) const {
        // The message comes from the code's own category: the system's text for errno values, or
        // "not a regular file" for this file's category.
        return "could not open file: " + e.error.message();
    }
    std::string operator()(const MediaError::Decode& e) const {
        return "unsupported or corrupt file: " + e.text;
    }
    std::string operator()(const MediaError::UnsupportedRate& e) const {
        return unsupported_rate_text(e.sample_rate);
    }
    std::string operator()(MediaError::NoTrack) const { return "no decodable audio track in file"; }
    std::string operator()(MediaError::Cancelled) const { return "analysis cancelled"; }
    std::string operator()(MediaError::NoAudio) const { return "file contains no audio"; }
};

// The file kinds the media road refuses, beside the system's own errors.
class MediaOpenCategory : public std::error_category {
  public:
    const char* name() const noexcept override { return "ostrel-media"; }
    // The code value is ignored, so every code in this category reads the same.
    std::string message(int) const override { return "not a regular file"; }
};

}  // namespace

std::string media_error_display(const MediaError& e) { return std::visit(Display{}, e.value); }

MediaError unsupported_rate(std::uint32_t sample_rate) {
    return MediaError{MediaError::UnsupportedRate{sample_rate}};
}

std::error_code not_a_regular_file() noexcept {
    static const MediaOpenCategory kCategory;
    // The value is nonzero because a std::error_code with value 0 would test as no error.
    return {1, kCategory};
}

}  // namespace ostrel
