/*
 * Turns closed 100 ms-style blocks into momentary, short-term, integrated and range readings. Each
 * call to loudness_finish_block divides the per-channel sums by block_len and stores the result in
 * a ring of kLoudnessBlocks powers. It averages the newest four powers for momentary loudness and
 * every filled power for short-term, then feeds both into one of two gating stores held in a
 * variant. The histogram store counts values into 0.01 LU bins above −70, with per-bin energy and
 * per-group counts so that scans skip empty stretches. The exact store keeps bounded rings and
 * hands them to the gating functions. loudness_reconfigure sets the block length and clears all
 * history.
 */
#include "ostrel-dsp/loudness.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "common/fatal.hpp"
#include "common/saturate.hpp"
#include "ostrel-dsp/window_length.hpp"

namespace ostrel {

namespace {

constexpr double kNegInf = -std::numeric_limits<double>::infinity();

// Σ of msL + msR over the n newest closed blocks, newest first.
double newest_blocks_power(const LoudnessState& s, std::size_t n) noexcept {
    double sum = 0;
    std::size_t i = s.block_write;
    for (std::size_t b = 0; b < n; ++b) {
        // block_write is the next slot to write, so the newest block lies one slot behind,
        // wrapping from 0 to the last slot. n must not exceed block_fill, or slots that were never
        // written or cleared get summed.
        i = i == 0 ? kLoudnessBlocks - 1 : i - 1;
        sum += s.blocks[i].left + s.blocks[i].right;
    }
    return sum;
}

// A ring's `count` entries oldest first: the run from the oldest slot towards
// the end, then the run from slot 0.
template <class T>
std::pair<std::span<const T>, std::span<const T>> ring_runs(const std::vector<T>& ring,
                                                            std::size_t write,
                                                            std::size_t count) noexcept {
    const std::span<const T> all(ring);
    // Example: size 8, write 3, count 5 gives oldest 6. The first run is slots 6–7 and the second
    // is slots 0–2. When the ring is full, oldest equals write, and when count is 0 both runs are
    // empty.
    const std::size_t oldest = (write + all.size() - count) % all.size();
    const std::size_t first = std::min(count, all.size() - oldest);
    return {all.subspan(oldest, first), all.first(count - first)};
}

template <class T>
void ring_append(std::vector<T>& ring, std::size_t& write, std::size_t& count, T v) noexcept {
    ring[write] = v;
    write = (write + 1) % ring.size();
    // Once full, each append overwrites the oldest entry and count stays at the ring's size.
    if (count < ring.size()) count += 1;
}

// --- histogram mode ---

void bin_span_take(BinSpan& b, std::size_t k) noexcept {
    // Widens the half-open span [low, high) so that it covers bin k.
    b.low = std::min(b.low, k);
    b.high = std::max(b.high, k + 1);
}

// Zeroes the filled bins only: the rest are zero already, and the whole
// histogram is megabytes, too much to touch on the audio thread.
void clear_bins(std::vector<std::uint64_t>& counts, std::vector<double>& energy,
                std::vector<std::uint64_t>& groups, BinSpan& bins) noexcept {
    // An empty span means nothing has been counted since the last clear.
    if (bins.low < bins.high) {
        const auto low = static_cast<std::ptrdiff_t>(bins.low);
        const auto high = static_cast<std::ptrdiff_t>(bins.high);
        std::fill(counts.begin() + low, counts.begin() + high, 0);
        std::fill(energy.begin() + low, energy.begin() + high, 0.0);
        const auto group_low = static_cast<std::ptrdiff_t>(bins.low / kBinsPerGroup);
        // (high − 1) / kBinsPerGroup + 1 ends at the group of the last filled bin, so a span
        // ending on a group boundary does not clear the next group.
        const auto group_high = static_cast<std::ptrdiff_t>((bins.high - 1) / kBinsPerGroup + 1);
        std::fill(groups.begin() + group_low, groups.begin() + group_high, 0);
    }
    bins = BinSpan{};
}

void count_into(std::vector<std::uint64_t>& counts, std::vector<double>& energy,
                std::vector<std::uint64_t>& groups, BinSpan& bins, std::size_t k,
                double e) noexcept {
    counts[k] += 1;
    energy[k] += e;
    // The group total rises with the bin count; for_each_filled_bin relies on it to skip empty
    // groups.
    groups[k / kBinsPerGroup] += 1;
    bin_span_take(bins, k);
}

void histogram_record(Histogram& h, double short_term, double p_s, bool gating_ready,
                      double momentary, double p_m) noexcept {
    // Short-term is stored as energy 10^(L/10) without the 0.691 offset, the form histogram_range
    // gates on.
    if (p_s > 0 && short_term > kAbsoluteGate)
        count_into(h.short_term_counts, h.short_term_energy, h.short_term_groups, h.short_term_bins,
                   loudness_bin(short_term), std::pow(10.0, short_term / 10));
    // Momentary is counted only once four blocks exist. It stores the block power p_m, so
    // integrated loudness averages power just as the exact path does.
    if (gating_ready && momentary > kAbsoluteGate)
        count_into(h.momentary_counts, h.momentary_energy, h.momentary_groups, h.momentary_bins,
                   loudness_bin(momentary), p_m);
}

// Calls visit(j) for each bin j in `span` whose count is not 0, ascending,
// until visit returns false. Empty groups are passed over whole.
template <class Visit>
void for_each_filled_bin(const std::vector<std::uint64_t>& counts,
                         const std::vector<std::uint64_t>& groups, BinSpan span,
                         Visit visit) noexcept {
    // g·kBinsPerGroup < high reaches the group holding bin high − 1; the inner loop clamps to the
    // span inside each group.
    for (std::size_t g = span.low / kBinsPerGroup; g * kBinsPerGroup < span.high; ++g) {
        if (groups[g] == 0) continue;
        const std::size_t end = std::min(span.high, (g + 1) * kBinsPerGroup);
        for (std::size_t j = std::max(span.low, g * kBinsPerGroup); j < end; ++j)
            if (counts[j] != 0 && !visit(j)) return;
    }
}

// Count and energy of the filled bins of `span` that `keep` accepts, summed
// in ascending bin order.
template <class Keep>
std::pair<std::uint64_t, double> filled_sums(const std::vector<std::uint64_t>& counts,
                                             const std::vector<double>& energy,
                                             const std::vector<std::uint64_t>& groups, BinSpan span,
                                             Keep keep) noexcept {
    std::uint64_t n = 0;
    double e = 0;
    for_each_filled_bin(counts, groups, span, [&](std::size_t j) {
        if (keep(j)) {
            n += counts[j];
            e += energy[j];
        }
        return true;
    });
    return {n, e};
}

double histogram_integrated(const Histogram& h) noexcept {
    const auto all = [](std::size_t) { return true; };
    const auto [n, e] = filled_sums(h.momentary_counts, h.momentary_energy, h.momentary_groups,
                                    h.momentary_bins, all);
    if (n == 0) return kNegInf;
    const double gate = loudness_of_power(e / static_cast<double>(n)) - 10;
    // The gate compares each bin's loudness_bin_centre, not the values counted into it, so it
    // keeps or drops whole bins.
    const auto above_gate = [gate](std::size_t j) { return loudness_bin_centre(j) > gate; };
    const auto [n2, e2] = filled_sums(h.momentary_counts, h.momentary_energy, h.momentary_groups,
                                      h.momentary_bins, above_gate);
    if (n2 == 0) return kNegInf;
    return loudness_of_power(e2 / static_cast<double>(n2));
}

// Centre of the bin holding rank k (0-based) when counting through the
// filled bins of `span`; the last bin's when k is not below their count.
double histogram_rank_value(const Histogram& h, BinSpan span, std::uint64_t k) noexcept {
    const auto& counts = h.short_term_counts;
    std::uint64_t running = 0;
    double value = loudness_bin_centre(span.high - 1);
    for_each_filled_bin(counts, h.short_term_groups, span, [&](std::size_t j) {
        running += counts[j];
        // Rank k lies in the first bin where the running count exceeds k. Example: counts 3 then 2
        // with k = 3 give running 3 (≤ 3, go on), then 5, so the second bin's centre is the
        // answer.
        if (running <= k) return true;
        value = loudness_bin_centre(j);
        return false;
    });
    return value;
}

double histogram_range(const Histogram& h) noexcept {
    const auto& counts = h.short_term_counts;
    const auto& groups = h.short_term_groups;
    const BinSpan bins = h.short_term_bins;
    const auto all = [](std::size_t) { return true; };
    const auto [n, e] = filled_sums(counts, h.short_term_energy, groups, bins, all);
    if (n < 2) return 0;
    const double gate = 10 * std::log10(e / static_cast<double>(n)) - 20;
    // Starts empty at high. The scan stops at the lowest filled bin above the gate, and because
    // centres ascend, every bin from there up passes too.
    BinSpan kept{bins.high, bins.high};
    for_each_filled_bin(counts, groups, bins, [&](std::size_t j) {
        if (!(loudness_bin_centre(j) > gate)) return true;
        kept.low = j;
        return false;
    });
    if (kept.low == kept.high) return 0;
    const std::uint64_t m = filled_sums(counts, h.short_term_energy, groups, kept, all).first;
    if (m < 2) return 0;
    // Each rank lookup scans again from kept.low, so the two quantiles take up to four scans.
    const auto value_at = [&](std::uint64_t k) { return histogram_rank_value(h, kept, k); };
    // Both quantiles are bin centres, so the range moves in steps of the bin width.
    return interpolated_quantile(0.95, m, value_at) - interpolated_quantile(0.10, m, value_at);
}

// --- exact mode ---

void exact_record(Exact& x, double short_term, bool gating_ready, double momentary,
                  double p_m) noexcept {
    // Every short-term value is appended, −∞ included; gating happens only when it is read.
    ring_append(x.short_term_values, x.short_term_write, x.short_term_count, short_term);
    if (gating_ready)
        ring_append(x.gating_blocks, x.gating_write, x.gating_count, GatingBlock{p_m, momentary});
}

double exact_integrated(const Exact& x) noexcept {
    const auto [older, newer] = ring_runs(x.gating_blocks, x.gating_write, x.gating_count);
    return integrated_of(older, newer);
}

double exact_range(Exact& x) noexcept {
    const auto [older, newer] =
        ring_runs(x.short_term_values, x.short_term_write, x.short_term_count);
    // scratch has history_len entries, like the ring, so the two runs together always fit and the
    // ring's own order is never disturbed.
    const std::span<double> scratch(x.scratch);
    std::size_t n = copy_above_absolute_gate(older, scratch);
    n += copy_above_absolute_gate(newer, scratch.subspan(n));
    return loudness_range_of_kept(scratch.first(n));
}

}  // namespace

// Example: −69.5 LUFS lands near bin 50. Anything beyond the top bin's reach clamps into the last
// bin.
std::size_t loudness_bin(double lufs) noexcept {
    const auto t = saturating_cast<std::size_t>((lufs + 70) / 0.01);
    return std::min(t, kLoudnessBins - 1);
}

LoudnessState loudness_state_new(bool histogram_mode, std::size_t history_len, double sample_rate) {
    LoudnessState s;
    // history_len plays no part here; the memory is fixed by kLoudnessBins and kLoudnessGroups.
    if (histogram_mode) {
        s.gating = Histogram{std::vector<std::uint64_t>(kLoudnessBins),
                             std::vector<double>(kLoudnessBins),
                             std::vector<std::uint64_t>(kLoudnessBins),
                             std::vector<double>(kLoudnessBins),
                             std::vector<std::uint64_t>(kLoudnessGroups),
                             std::vector<std::uint64_t>(kLoudnessGroups),
                             BinSpan{},
                             BinSpan{}};
    } else {
        // ring_append takes the write index modulo the ring size, so an empty ring would divide by
        // zero.
        if (history_len == 0) fatal("loudness_state_new: exact mode needs history_len >= 1");
        Exact x;
        x.gating_blocks.resize(history_len);
        x.short_term_values.resize(history_len);
        // scratch is sized here so that exact_range never allocates on the audio thread.
        x.scratch.resize(history_len);
        s.gating = std::move(x);
    }
    loudness_reconfigure(s, sample_rate);
    return s;
}

void loudness_finish_block(LoudnessState& s) noexcept {
    // The sums are divided by block_len, not block_count, so the block is taken to be full when it
    // is closed.
    const double len = static_cast<double>(s.block_len);
    const BlockPower closed{s.block_sum_left / len, s.block_sum_right / len};
    s.block_sum_left = s.block_sum_right = 0;
    s.block_count = 0;

    s.blocks[s.block_write] = closed;
    s.block_write = (s.block_write + 1) % kLoudnessBlocks;
    const std::size_t old_fill = s.block_fill;
    s.block_fill = std::min(old_fill + 1, kLoudnessBlocks);

    // Until four blocks exist, momentary averages the blocks there are; after the second block, m
    // is 2.
    const std::size_t m = std::min<std::size_t>(old_fill + 1, 4);
    const double p_m = newest_blocks_power(s, m) / static_cast<double>(m);
    s.momentary = loudness_of_power(p_m);
    const double p_s = newest_blocks_power(s, s.block_fill) / static_cast<double>(s.block_fill);
    s.short_term = loudness_of_power(p_s);

    // Gating blocks start at the fourth block, when the momentary window is full. Each further
    // block then adds one overlapping 400 ms block.
    const bool gating_ready = s.block_fill >= 4;
    if (auto* h = std::get_if<Histogram>(&s.gating)) {
        histogram_record(*h, s.short_term, p_s, gating_ready, s.momentary, p_m);
        // Both readings are recomputed from the whole store after every block: over the filled
        // span in histogram mode, and over at most history_len entries in exact mode.
        s.integrated = histogram_integrated(*h);
        s.loudness_range = histogram_range(*h);
    } else {
        auto& x = std::get<Exact>(s.gating);
        exact_record(x, s.short_term, gating_ready, s.momentary, p_m);
        s.integrated = exact_integrated(x);
        s.loudness_range = exact_range(x);
    }
}

void loudness_clear(LoudnessState& s) noexcept {
    s.block_sum_left = s.block_sum_right = 0;
    // With block_write and block_fill at 0, newest_blocks_power never reaches the old powers left
    // in the ring.
    s.block_count = s.block_write = s.block_fill = 0;
    if (auto* h = std::get_if<Histogram>(&s.gating)) {
        clear_bins(h->momentary_counts, h->momentary_energy, h->momentary_groups,
                   h->momentary_bins);
        clear_bins(h->short_term_counts, h->short_term_energy, h->short_term_groups,
                   h->short_term_bins);
    } else {
        auto& x = std::get<Exact>(s.gating);
        // Only the indices are reset; the stale values remain, but a count of 0 hides them from
        // ring_runs.
        x.gating_write = x.gating_count = 0;
        x.short_term_write = x.short_term_count = 0;
    }
    s.momentary = s.short_term = s.integrated = kNegInf;
    s.loudness_range = 0;
}

void loudness_reconfigure(LoudnessState& s, double sample_rate) noexcept {
    // The block length depends on the rate, so history measured at another rate is cleared with
    // it.
    s.block_len = window_length(0.1, sample_rate);
    loudness_clear(s);
}

}  // namespace ostrel
