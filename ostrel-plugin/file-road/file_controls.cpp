/*
 * Draws the bottom bar's file section as a state machine polled once per frame. A running analysis
 * shows a progress bar and a cancel button; a loaded file shows its label, playback controls,
 * export buttons and close; otherwise a load button or a pending file dialog appears. Jobs run on
 * file_workers and hand results back through a slot or a channel that these polls read without
 * blocking, asking for repaints until an answer comes. file_controls_widths must predict what
 * file_controls draws in the same frame, so it mirrors each branch.
 */
#include "ostrel-plugin/file-road/file_controls.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "common/saturate.hpp"
#include "ostrel-plugin/file-road/export_overview.hpp"
#include "ostrel-plugin/standalone_mode.hpp"
#include "ostrel-ui/look/color.hpp"
#include "ostrel-ui/look/cut_text.hpp"
#include "ostrel-ui/look/widgets.hpp"
#include "window-bridge/ui_context.hpp"

namespace ostrel {
namespace {

constexpr float kBarWidth = 170, kBarHeight = 4, kBarRounding = 2;
// A bar at progress 0 still shows a sliver: 0.02 of 170 points is 3.4 points of fill.
constexpr float kBarSmallestShare = 0.02f;
constexpr Color kBarTrack = color_opaque(45, 45, 45);
constexpr Color kBarFill = color_opaque(96, 216, 205);
constexpr float kTimeTextSize = 10;
// How soon a frame comes back to look at a worker that reports nothing.
constexpr double kPollSeconds = 0.05;

void row_label(const std::string& text) {
    ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    body_label(text, style_color(ImGuiCol_Text));
}

// A label cut to end before screen x `right`, with the whole text as its
// hover text where it was cut; left out where not even "…" fits.
void cut_row_label(const std::string& text, const std::string& suffix, float right) {
    ImGui::SameLine();
    // This is the room left for the text once the suffix is set aside; with less than the cut
    // mark's width, nothing is drawn, not even the suffix.
    const float room = right - ImGui::GetCursorScreenPos().x - text_size(suffix, kBodyTextSize).x;
    if (room < text_size(kCutMark, kBodyTextSize).x) return;
    const std::string shown = cut_to_width(text, room);
    row_label(shown + suffix);
    if (shown != text) hover_text(text);
}

float spacing() { return ImGui::GetStyle().ItemSpacing.x; }
float label_room(std::string_view text) { return spacing() + text_size(text, kBodyTextSize).x; }
float button_room(const char* label) { return spacing() + button_width(label); }

std::string preparing_text(const PlaybackDecodeJob& job) {
    // Progress is counted in thousandths: 537 gives 53.7, printed with no decimals as "54%".
    const float p = static_cast<float>(job.progress->load()) / 1000.0f * 100.0f;
    return fmt::format("preparing… {:.0f}%", p);
}

std::string file_suffix(const FileAnalysis& file) { return " · " + duration_text(file.duration); }

// The toast outranks the audio-off reason, the same choice message_line makes when drawing.
const std::string* message_text(const EditorUiState& state) {
    if (state.toast) return &state.toast->text;
    return state.audio_off ? &*state.audio_off : nullptr;
}

// The loaded file's controls after its label.
float loaded_controls_width(const EditorUiState& state) {
    const PlaybackState& playback = *state.playback;
    float w = 0;
    if (state.decode_job) {
        w += label_room(preparing_text(*state.decode_job));
    } else if (playback.buffer.load() != nullptr) {
        w += button_room(playback.playing.load() ? "Pause" : "Play") + button_room("Stop") +
             spacing() +
             text_size(position_text(playback.position.load(), state.sample_rate->load()),
                       kTimeTextSize, TextFamily::Monospace)
                 .x;
    } else {
        w += button_room("Play");
    }
    return w + button_room("SVG") + button_room("PNG") + button_room("×");
}

bool row_button(const char* label, const char* hover) {
    ImGui::SameLine();
    const bool clicked = plain_button(label);
    if (hover) hover_text(hover);
    return clicked;
}

void set_toast(EditorUiState& state, std::string text) {
    state.toast = Toast{std::move(text), kErrorToastSeconds};
}

void progress_bar(std::uint32_t progress) {
    ImGui::SameLine();
    const float h = ImGui::GetFrameHeight();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(kBarWidth, h));
    const float share = std::clamp(progress / 1000.0f, kBarSmallestShare, 1.0f);
    // The thin bar is centred vertically in a frame-high space reserved by Dummy, so it lines up
    // with the row's buttons.
    const ImVec2 min(at.x, at.y + (h - kBarHeight) / 2);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(min, min + ImVec2(kBarWidth, kBarHeight), im_color(kBarTrack), kBarRounding);
    dl->AddRectFilled(min, min + ImVec2(kBarWidth * share, kBarHeight), im_color(kBarFill),
                      kBarRounding);
}

void start_analysis(EditorUiState& state, std::string path) {
    // The worker captures only the job's handles, not the editor state, and stopping it sets the
    // job's cancel flag; the editor keeps the job to poll.
    AnalysisJob job = analysis_job_new(std::move(path));
    state.file_workers.start(
        [progress = job.progress, cancel = job.cancel, slot = job.slot, path = job.source_path] {
            analysis_job(path, *cancel, *progress, *slot);
        },
        [cancel = job.cancel] { cancel->store(true); });
    state.pending_analysis = std::move(job);
}

void start_file_dialog(EditorUiState& state) {
    auto [tx, rx] = channel_new<DialogChoice>();
    auto handle = file_dialog_handle_new();
    auto sender = std::make_shared<Sender<DialogChoice>>(std::move(tx));
    state.file_workers.start([handle, sender] { file_dialog_job(*handle, *sender); },
                             [handle] { file_dialog_stop(handle); });
    state.file_dialog_rx = std::move(rx);
}

void start_decode(EditorUiState& state) {
    auto [tx, rx] = channel_new<DecodeMessage>();
    PlaybackDecodeJob job{std::move(rx), std::make_shared<Progress>(0),
                          std::make_shared<CancelFlag>(false)};
    // The host rate is floored at 1 and saturated into 32 bits, so an unset rate of 0 is passed as
    // 1.
    const auto rate = saturating_cast<std::uint32_t>(std::max(state.sample_rate->load(), 1.0f));
    auto sender = std::make_shared<Sender<DecodeMessage>>(std::move(tx));
    // The path is captured by value when the decode starts, so closing the file later does not
    // change what the worker reads.
    state.file_workers.start(
        [path = state.loaded_source_path, rate, progress = job.progress, cancel = job.cancel,
         sender] { playback_decode_job(path, rate, *progress, *cancel, *sender); },
        [cancel = job.cancel] { cancel->store(true); });
    state.decode_job = std::move(job);
}

void drop_decode_job(EditorUiState& state) {
    // Tells a running decode to stop before its receiver is dropped with the job.
    if (state.decode_job) state.decode_job->cancel->store(true);
    state.decode_job.reset();
}

void close_file(EditorUiState& state) {
    state.loaded_analysis.reset();
    state.loaded_source_path.clear();
    // Playback stops and rewinds before the buffer is cleared; the buffer itself is freed later by
    // collect in file_controls.
    state.playback->playing.store(false);
    state.playback->position.store(0);
    state.playback->buffer.store(nullptr);
    drop_decode_job(state);
}

// Step 1: false while the analysis runs (its bar is drawn then).
bool poll_analysis(EditorUiState& state) {
    if (!state.pending_analysis) return true;
    AnalysisJob& job = *state.pending_analysis;
    // analysis_take reads the slot without waiting: Failed or Done ends the job, and anything else
    // means it is still running.
    AnalysisOutcome outcome = analysis_take(*job.slot);
    if (auto* failed = std::get_if<AnalysisOutcome::Failed>(&outcome.value)) {
        set_toast(state, "analysis failed: " + failed->text);
        state.pending_analysis.reset();
        return true;
    }
    if (auto* done = std::get_if<AnalysisOutcome::Done>(&outcome.value)) {
        state.loaded_analysis = std::make_shared<const FileAnalysis>(std::move(done->analysis));
        state.loaded_source_path = std::move(job.source_path);
        state.pending_analysis.reset();
        return true;
    }
    // While the job is still running, a repaint is requested every frame so the bar moves.
    // Cancelling only sets the flag; the job stays pending until the slot reports an outcome.
    progress_bar(job.progress->load());
    if (row_button("×##cancel-analysis", "cancel")) job.cancel->store(true);
    ui_request_repaint(ui());
    return false;
}

// Step 2.2: false while the decode runs.
bool poll_decode(EditorUiState& state) {
    if (!state.decode_job) return true;
    Received<DecodeMessage> r = state.decode_job->result_rx.try_receive();
    // With nothing received yet, the channel is looked at again after kPollSeconds instead of
    // every frame.
    if (r.status == ReceiveStatus::Empty) {
        row_label(preparing_text(*state.decode_job));
        ui_request_repaint_after(ui(), kPollSeconds);
        return false;
    }
    // A decoded buffer replaces the old one and plays from the start at once; any other status
    // ends the job with no toast.
    if (r.status == ReceiveStatus::Received) {
        if (auto* error = std::get_if<std::string>(&*r.message)) {
            set_toast(state, "playback decode failed: " + *error);
        } else {
            PlaybackState& playback = *state.playback;
            playback.buffer.store(std::make_shared<const PlaybackBuffer>(
                std::move(std::get<PlaybackBuffer>(*r.message))));
            playback.position.store(0);
            playback.playing.store(true);
        }
    }
    state.decode_job.reset();
    return true;
}

// Step 2.3: false when there is no buffer to stop or time.
bool play_button(EditorUiState& state) {
    PlaybackState& playback = *state.playback;
    const bool playing = playback.playing.load();
    const bool has_buffer = playback.buffer.load() != nullptr;
    if (row_button(playing ? "Pause" : "Play",
                   "play the track through the analyzer and the output")) {
        if (playing) {
            playback.playing.store(false);
        } else if (has_buffer) {
            playback.playing.store(true);
        } else {
            start_decode(state);
            return false;
        }
    }
    // The result is has_buffer as read before any click. Pausing or resuming keeps Stop and the
    // time on the row this frame, while a click that only starts a decode returns false.
    return has_buffer;
}

// The label takes what its controls and the message leave before `right`.
void loaded_file(EditorUiState& state, PluginParams& params, const FileRowWidths& widths,
                 float right) {
    // Held here: the row may close the file before it is done with it.
    const std::shared_ptr<const FileAnalysis> file = state.loaded_analysis;
    // For example, with right at 800, controls at 300 and the message at 120, the name and its
    // duration must end by x 380.
    cut_row_label(file->name, file_suffix(*file), right - widths.controls - widths.message);
    if (poll_decode(state) && play_button(state)) {
        PlaybackState& playback = *state.playback;
        if (row_button("Stop", nullptr)) {
            playback.playing.store(false);
            playback.position.store(0);
        }
        ImGui::SameLine();
        ImGui::AlignTextToFramePadding();
        text_label(position_text(playback.position.load(), state.sample_rate->load()),
                   kTimeTextSize, TextFamily::Monospace, style_color(ImGuiCol_Text));
    }
    // Exports use loaded_source_path, the real path bytes, not the analysis' lossy path text.
    if (row_button("SVG", "export Overview as SVG"))
        export_overview(params, "svg", state, *file, state.loaded_source_path);
    if (row_button("PNG", "export Overview as PNG (2×)"))
        export_overview(params, "png", state, *file, state.loaded_source_path);
    if (row_button("×##close-file", "close file, back to live analysis")) close_file(state);
}

void no_file(EditorUiState& state) {
    if (!state.file_dialog_rx) {
        // Loading is offered only in standalone mode; elsewhere this row shows nothing without a
        // file.
        if (standalone_mode &&
            row_button("Load file…", "analyze an audio file (Overview becomes the whole track)"))
            start_file_dialog(state);
        return;
    }
    row_label("choosing file…");
    // The repaint is requested before polling, so an empty channel is looked at again after
    // kPollSeconds.
    ui_request_repaint_after(ui(), kPollSeconds);
    Received<DialogChoice> r = state.file_dialog_rx->try_receive();
    if (r.status == ReceiveStatus::Empty) return;
    // Any answer ends the dialog; a choice that is neither a path nor a failure ends with no
    // message.
    state.file_dialog_rx.reset();
    if (r.status == ReceiveStatus::Closed) return;
    if (auto* chosen = std::get_if<DialogChoice::Chosen>(&r.message->value))
        start_analysis(state, std::move(chosen->path));
    else if (auto* failed = std::get_if<DialogChoice::Failed>(&r.message->value))
        set_toast(state, "file dialog failed: " + failed->text);
}

void message_line(EditorUiState& state, float right) {
    if (!state.toast) {
        if (state.audio_off) cut_row_label(*state.audio_off, "", right);
        return;
    }
    // Toasts age by each frame's DeltaTime, so a 6 s toast at 60 frames per second lasts about 360
    // frames. The repaint requested for the time left lets it vanish on time without input.
    state.toast->seconds_remaining -= ImGui::GetIO().DeltaTime;
    cut_row_label(state.toast->text, "", right);
    if (state.toast->seconds_remaining <= 0)
        state.toast.reset();
    else
        ui_request_repaint_after(ui(), state.toast->seconds_remaining);
}

}  // namespace

std::string duration_text(double seconds) {
    // Rounds to whole seconds first: 187.4 gives 187, shown as "3:07", and 59.5 rounds to 60,
    // shown as "1:00" rather than "0:60".
    const auto whole = saturating_round<std::int64_t>(seconds);
    return fmt::format("{}:{:02}", whole / 60, whole % 60);
}

std::string position_text(std::uint64_t frame, float sample_rate) {
    const float t = static_cast<float>(frame) / std::max(sample_rate, 1.0f);
    // Works in tenths so rounding carries into minutes: 59.96 s is 600 tenths, shown as "1:00.0".
    // Frame 254400 at 48000 Hz is 5.3 s, shown as "0:05.3", with the seconds zero-padded to four
    // characters. A rate below 1 is divided as 1.
    const auto tenths = saturating_round<std::int64_t>(t * 10.0f);
    return fmt::format("{}:{:04.1f}", tenths / 600, static_cast<double>(tenths % 600) / 10.0);
}

FileRowWidths file_controls_widths(const EditorUiState& state) {
    FileRowWidths w;
    // The branches follow the order file_controls draws in: a running analysis hides a loaded
    // file, and only a loaded file has a label width.
    if (state.pending_analysis) {
        w.controls = spacing() + kBarWidth + button_room("×");
    } else if (state.loaded_analysis) {
        const FileAnalysis& file = *state.loaded_analysis;
        w.controls = loaded_controls_width(state);
        w.file_label = label_room(file.name + file_suffix(file));
    } else if (state.file_dialog_rx) {
        w.controls = label_room("choosing file…");
    } else if (standalone_mode) {
        w.controls = button_room("Load file…");
    }
    if (const std::string* message = message_text(state)) w.message = label_room(*message);
    return w;
}

void file_controls(EditorUiState& state, PluginParams& params, const FileRowWidths& widths,
                   float right) {
    state.file_workers.reap();
    // A closed file's buffer is freed once the audio side has let go of it.
    state.playback->buffer.collect();
    if (poll_analysis(state)) {
        if (state.loaded_analysis)
            loaded_file(state, params, widths, right);
        else
            no_file(state);
    }
    // The message line is drawn last, after whichever controls the branches drew, so it takes the
    // row's remaining space.
    message_line(state, right);
}

}  // namespace ostrel
