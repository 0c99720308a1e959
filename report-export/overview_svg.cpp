#include "report-export/overview_svg.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <numbers>

#include <fmt/format.h>

#include "common/saturate.hpp"
#include "ostrel-ui/look/visual_order.hpp"
#include "ostrel-ui/panels/reading_text.hpp"
#include "report-export/card_text_fit.hpp"
#include "report-export/card_text_width.hpp"
#include "report-export/card_verdict.hpp"
#include "report-export/xml_escape.hpp"

namespace ostrel {

namespace {

constexpr std::size_t kReserve = 64 * 1024;
// The families the texts are measured in (card_text_width) and drawn in.
const std::string kMono = fmt::format(R"(font-family="{}")", kCardMono);
constexpr double kCentreX = 585;
constexpr double kCentreY = 300;
constexpr double kRings[] = {-60, -48, -36, -24, -12, 0};
constexpr double kOuterRing = 245;
// The card's right margin, and the least gap between a text and the plot.
constexpr double kRightMargin = 820;
constexpr double kPlotGap = 10;
// Past the box's right edge a verdict line would cross its frame.
constexpr double kVerdictRight = 290 - 8;

constexpr CardFace kTitleFace{kCardSans, true, 22};
constexpr CardFace kArtistFace{kCardSans, false, 14};
constexpr CardFace kFactsFace{kCardMono, false, 12};
constexpr CardFace kTargetFace{kCardSans, false, 11};

template <class... T>
void append(std::string& out, fmt::format_string<T...> f, T&&... args) {
    fmt::format_to(std::back_inserter(out), f, std::forward<T>(args)...);
}

// Shortest decimal form in fixed notation (64.0 prints as 64).
std::string num(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

std::string tenth(double v) { return fmt::format("{:.1f}", v); }

// Where a line of text starting at `x` with its baseline at `y` must end
// to stay clear of the plot's outer ring, or of the card's margin where the
// ring does not reach the line's height.
double room_beside_plot(double x, double y, const CardFace& face) {
    const double top = y - face.size, bottom = y + 0.3 * face.size;
    const double dy = kCentreY < top ? top - kCentreY : kCentreY > bottom ? kCentreY - bottom : 0;
    const double right = dy >= kOuterRing
                             ? kRightMargin
                             : kCentreX - std::sqrt(kOuterRing * kOuterRing - dy * dy) - kPlotGap;
    return std::min(right, kRightMargin) - x;
}

// The card's texts measured in their faces and cut to their rooms.
class CardTexts {
  public:
    // A text from a file's tags or the user, cut, then escaped. It stays in
    // logical order, for the renderer orders it; isolated, it reads in its
    // own direction as in the window and leaves the card's words beside it
    // as they are. The "…" goes inside, at the text's own end.
    std::string user(std::string_view text, const CardFace& face, double room) {
        return xml_escape(bidi_isolate(fit(text, face, room)));
    }

    std::string own(std::string_view text, const CardFace& face, double room) {
        return xml_escape(fit(text, face, room));
    }

    double width(std::string_view text, const CardFace& face) {
        return card_text_width(text, [&](char32_t c) { return widths_.advance(face, c); });
    }

  private:
    std::string fit(std::string_view text, const CardFace& face, double room) {
        return card_text_fit(text, room, [&](char32_t c) { return widths_.advance(face, c); });
    }

    CardTextWidth widths_;
};

// The radius of a level in dB: -60 and below on 52, 0 on 245.
double radius(double v) { return 52 + 193 * std::clamp((v + 60) / 60, 0.0, 1.0); }

// The reading as the window shows it, with its unit: "—" and the unit when
// it is not finite.
std::string tile_value(double v, std::string_view unit) {
    return fmt::format("{}{}", reading_text(v), unit);
}

// MP3 · 44.1 kHz · 2 ch · 3:25 · 320 kbps
std::string facts_line(const FileAnalysis& a) {
    const auto seconds = saturating_round<std::uint64_t>(a.duration);
    std::string s =
        fmt::format("{} · {} kHz · {} ch · {}:{:02}", a.codec, tenth(a.sample_rate / 1000.0),
                    a.channels, seconds / 60, seconds % 60);
    if (a.bitrate_kbps) s += fmt::format(" · {} kbps", *a.bitrate_kbps);
    return s;
}

// The path data of one value per point, clockwise from the top, a new
// subpath after every value that is not finite.
template <class Value>
void append_trace(std::string& out, const std::vector<AnalysisPoint>& points, Value value) {
    const double n = double(points.size());
    bool pen_down = false;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double v = value(points[i]);
        if (!std::isfinite(v)) {
            pen_down = false;
            continue;
        }
        const double r = radius(std::clamp(v, -60.0, 0.0));
        const double angle = 2 * std::numbers::pi * double(i) / n - std::numbers::pi / 2;
        append(out, "{}{} {} ", pen_down ? 'L' : 'M', tenth(kCentreX + r * std::cos(angle)),
               tenth(kCentreY + r * std::sin(angle)));
        pen_down = true;
    }
}

struct Tile {
    std::string_view label;
    double value;
    std::string_view unit;
    const std::string& colour;
};

// The document, the background, title, artist and facts, and under them
// which channels were measured when the figures leave some out. Returns the
// running y below them.
double append_heading(std::string& out, const FileAnalysis& a, const CardStyle& s,
                      CardTexts& texts) {
    const std::string w = num(kCardWidth), h = num(kCardHeight);
    append(
        out,
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="{0}" height="{1}" viewBox="0 0 {0} {1}" )"
        R"(font-family="{2}">)",
        w, h, kCardSans);
    append(out, R"(<rect width="{}" height="{}" fill="{}"/>)", w, h, s.bg);
    double y = 64;
    append(
        out, R"(<text x="40" y="{}" fill="{}" font-size="22" font-weight="700">{}</text>)", num(y),
        s.text,
        texts.user(a.title ? *a.title : a.name, kTitleFace, room_beside_plot(40, y, kTitleFace)));
    y += 26;
    if (a.artist) {
        append(out, R"(<text x="40" y="{}" fill="{}" font-size="14">{}</text>)", num(y), s.text_dim,
               texts.user(*a.artist, kArtistFace, room_beside_plot(40, y, kArtistFace)));
        y += 24;
    }
    append(out, R"(<text x="40" y="{}" fill="{}" font-size="12" {}>{}</text>)", num(y), s.text_dim,
           kMono, texts.own(facts_line(a), kFactsFace, room_beside_plot(40, y, kFactsFace)));
    if (auto measured = measured_channels_text(a)) {
        y += 18;
        append(out, R"(<text x="40" y="{}" fill="{}" font-size="12" {}>{}</text>)", num(y), s.text,
               kMono, xml_escape(*measured));
    }
    return y + 34;
}

// The seven label and value pairs.
double append_tiles(std::string& out, const FileAnalysis& a, const CardStyle& s, double y) {
    // Red as the verdict names the peaks, so never for a file not judged.
    const bool peak_over = s.target_true_peak && !measured_channels_text(a) &&
                           card_excess(a.true_peak_max, *s.target_true_peak).has_value();
    const Tile tiles[] = {
        {"INTEGRATED", a.integrated, " LUFS", s.accent},
        {"LOUDNESS RANGE", a.loudness_range, " LU", s.text},
        {"TRUE PEAK", a.true_peak_max, " dBTP", peak_over ? s.danger : s.text},
        {"SAMPLE PEAK", a.sample_peak, " dBFS", s.text},
        {"RMS", a.rms, " dB", s.text},
        {"CREST", a.crest, " dB", s.text},
        {"PLR", a.plr, " dB", s.text},
    };
    for (const Tile& t : tiles) {
        append(
            out,
            R"(<text x="40" y="{0}" fill="{1}" font-size="10" {2} letter-spacing="1.5">{3}</text>)"
            R"(<text x="175" y="{0}" fill="{4}" font-size="14" {2}>{5}</text>)",
            num(y), s.text_dim, kMono, t.label, t.colour, xml_escape(tile_value(t.value, t.unit)));
        y += 26;
    }
    return y;
}

// The verdict box, when the target has a limit.
void append_verdict(std::string& out, const FileAnalysis& a, const CardStyle& s, double y,
                    CardTexts& texts) {
    const auto v = card_verdict(a, s);
    if (!v) return;
    y += 10;
    const std::string& colour = v->judgement == CardJudgement::OverTarget  ? s.danger
                                : v->judgement == CardJudgement::NotJudged ? s.text_dim
                                                                           : s.accent;
    append(out, R"(<rect x="40" y="{}" width="250" height="54" rx="8" fill="none" stroke="{}"/>)",
           num(y - 16), colour);
    append(
        out,
        R"(<text x="56" y="{}" fill="{}" font-size="15" font-weight="700" letter-spacing="2">{}</text>)",
        num(y), colour, card_judgement_text(v->judgement));
    // The target's name gives way to the detail.
    const std::string after_name = " — " + v->detail;
    const double room = std::min(kVerdictRight, 56 + room_beside_plot(56, y + 20, kTargetFace)) -
                        56 - texts.width(after_name, kTargetFace);
    append(out, R"(<text x="56" y="{}" fill="{}" font-size="11">{}{}</text>)", num(y + 20),
           s.text_dim, texts.user(s.target_name, kTargetFace, room), xml_escape(after_name));
}

// The level rings, the target rings and the two traces.
void append_plot(std::string& out, const FileAnalysis& a, const CardStyle& s) {
    for (double level : kRings) {
        append(out,
               R"(<circle cx="585" cy="300" r="{}" fill="none" stroke="{}" stroke-width="1"/>)",
               tenth(radius(level)), s.ring);
    }
    if (s.target_lufs) {
        append(
            out,
            R"(<circle cx="585" cy="300" r="{}" fill="none" stroke="{}" stroke-width="1.4" stroke-dasharray="4 3"/>)",
            tenth(radius(*s.target_lufs)), s.target_ring);
    }
    if (s.target_true_peak) {
        append(
            out,
            R"(<circle cx="585" cy="300" r="{}" fill="none" stroke="{}" stroke-width="1" stroke-dasharray="2 3"/>)",
            tenth(radius(*s.target_true_peak)), s.danger);
    }
    out += R"(<path d=")";
    append_trace(out, a.points, [](const AnalysisPoint& p) { return double(p.peak); });
    append(
        out,
        R"(" fill="none" stroke="{}" stroke-width="1" stroke-opacity="0.55" stroke-linejoin="round"/>)",
        s.accent2);
    out += R"(<path d=")";
    append_trace(out, a.points, [](const AnalysisPoint& p) { return double(p.loudness); });
    append(
        out,
        R"(" fill="none" stroke="{}" stroke-width="1.6" stroke-opacity="1" stroke-linejoin="round"/>)",
        s.accent);
}

// The centre reading, its caption, the footer and the end.
void append_ending(std::string& out, const FileAnalysis& a, const CardStyle& s) {
    append(out,
           R"(<text x="585" y="304" fill="{}" font-size="30" {} text-anchor="middle">{}</text>)",
           s.accent, kMono, reading_text(a.integrated));
    append(
        out,
        R"(<text x="585" y="324" fill="{}" font-size="10" {} text-anchor="middle" letter-spacing="2">LUFS INT</text>)",
        s.text_dim, kMono);
    append(
        out,
        R"(<text x="844" y="586" fill="{}" font-size="9" {} text-anchor="end">OSTREL · Kelvarin</text>)",
        s.text_dim, kMono);
    out += "</svg>";
}

}  // namespace

std::string build_overview_svg(const FileAnalysis& a, const CardStyle& style) {
    std::string out;
    out.reserve(kReserve);
    CardTexts texts;
    const double below_heading = append_heading(out, a, style, texts);
    const double below_tiles = append_tiles(out, a, style, below_heading);
    append_verdict(out, a, style, below_tiles, texts);
    append_plot(out, a, style);
    append_ending(out, a, style);
    return out;
}

}  // namespace ostrel
