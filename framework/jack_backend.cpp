/*
 * Connects to a running JACK server as one client, registers one audio port per channel of the
 * layout, and hands each period's buffers and transport position to a BlockHandler. open builds
 * and configures the client; run activates it, connects the main ports to the configured targets,
 * then blocks until stop or the server's shutdown callback wakes it. The process callback reads
 * the handler through an atomic, so run can install and clear it while the server thread calls in;
 * outputs get silence while none is set. stop, the shutdown callback and run share only mutex_,
 * cv_, stopping_ and server_gone_.
 */
#include "framework/jack_backend.hpp"

#include <jack/jack.h>
#include <jack/transport.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>

#include "framework/logger.hpp"

namespace ostrel::fw {
namespace {

// Built on the first call; every use in this file shares the one logger for the "jack" source.
const auto& log() {
    static const auto kLogger = log_target("jack");
    return kLogger;
}

// JACK's error and info messages both come through here at debug level, so library output only
// shows when OSTREL_LOG asks for debug or trace.
void jack_message(const char* text) { log()->debug("{}", text); }

// Returns null on failure rather than throwing; open checks every port once all are registered.
jack_port_t* register_port(jack_client_t* c, const std::string& name, unsigned long flags) {
    return jack_port_register(c, name.c_str(), JACK_DEFAULT_AUDIO_TYPE, flags, 0);
}

}  // namespace

Result<std::unique_ptr<Backend>, std::string> JackBackend::open(const std::string& client_name,
                                                                const StandaloneOptions& options,
                                                                const AudioIoLayout& layout) {
    // Installed before jack_client_open so that the library's messages while opening are routed
    // too.
    jack_set_error_function(&jack_message);
    jack_set_info_function(&jack_message);
    jack_status_t status{};
    // JackNoStartServer makes this fail instead of launching a server when none is running.
    jack_client_t* client = jack_client_open(client_name.c_str(), JackNoStartServer, &status);
    if (client == nullptr)
        return Err{fmt::format("could not connect to a JACK server (status 0x{:x})",
                               static_cast<unsigned>(status))};
    // From here b owns the client, so each early return below closes it through the destructor.
    std::unique_ptr<JackBackend> b(new JackBackend());
    b->client_ = client;
    b->options_ = options;
    // Ports are numbered from 1: two main inputs, aux ports {1} and two outputs give in_1, in_2,
    // aux1_in_1, out_1, out_2.
    for (std::uint32_t c = 0; c < layout.main_input_channels; ++c)
        b->main_in_.push_back(register_port(client, fmt::format("in_{}", c + 1), JackPortIsInput));
    for (std::size_t p = 0; p < layout.aux_input_ports.size(); ++p)
        for (std::uint32_t c = 0; c < layout.aux_input_ports[p]; ++c)
            b->aux_in_.push_back(
                register_port(client, fmt::format("aux{}_in_{}", p + 1, c + 1), JackPortIsInput));
    for (std::uint32_t c = 0; c < layout.main_output_channels; ++c)
        b->main_out_.push_back(
            register_port(client, fmt::format("out_{}", c + 1), JackPortIsOutput));
    // Checked only after all registrations; a single null port fails the whole open.
    for (auto* group : {&b->main_in_, &b->aux_in_, &b->main_out_})
        for (jack_port_t* p : *group)
            if (p == nullptr) return Err{std::string("could not register the JACK ports")};
    // Sized once here so process only overwrites entries and never allocates on the server thread.
    b->main_in_bufs_.resize(b->main_in_.size());
    b->aux_in_bufs_.resize(b->aux_in_.size());
    b->main_out_bufs_.resize(b->main_out_.size());
    // The callbacks get the raw object pointer; the object stays at that heap address when the
    // unique_ptr is moved out as a Backend.
    if (jack_set_process_callback(client, &JackBackend::process_cb, b.get()) != 0)
        return Err{std::string("could not set the JACK process callback")};
    jack_on_shutdown(client, &JackBackend::shutdown_cb, b.get());
    b->rate_ = static_cast<float>(jack_get_sample_rate(client));
    b->period_ = jack_get_buffer_size(client);
    // A different requested rate is not an error: the server's rate is used and only logged.
    if (options.sample_rate != jack_get_sample_rate(client))
        log()->info("running at the JACK server's rate of {} Hz", jack_get_sample_rate(client));
    return std::unique_ptr<Backend>(std::move(b));
}

JackBackend::~JackBackend() {
    if (client_ != nullptr) jack_client_close(client_);
}

float JackBackend::sample_rate() const { return rate_; }

std::uint32_t JackBackend::period_size() const { return period_; }

Result<Unit, std::string> JackBackend::run(BlockHandler& handler) {
    // Stored before activation so the first process call already sees the handler; cleared again
    // if activation fails.
    handler_.store(&handler);
    set_activity("activating the JACK client");
    if (jack_activate(client_) != 0) {
        handler_.store(nullptr);
        return Err{std::string("the JACK client could not be activated")};
    }
    set_activity("connecting the JACK ports");
    // Connection failures are only logged; the session runs with whatever did connect.
    connect_ports();
    set_activity("waiting for the stop request");
    bool gone = false;
    {
        std::unique_lock lock(mutex_);
        // The predicate makes the wait return only once stop or the shutdown callback has set its
        // flag under mutex_, even if the notify came before the wait began.
        cv_.wait(lock, [&] { return stopping_ || server_gone_; });
        gone = server_gone_;
    }
    // Cleared before deactivating, so a period still running writes silence instead of calling a
    // handler the caller may free once run returns.
    handler_.store(nullptr);
    if (!gone) {
        set_activity("deactivating the JACK client");
        jack_deactivate(client_);
        return Unit{};
    }
    // The client's process thread is ended, so nothing calls into this
    // backend again, but the client is left open: closing it cancels the
    // library's notification thread, which may still be handling the dying
    // server's last messages, and a lock it held then stays taken for good.
    // No other client is opened in this process after this.
    set_activity("stopping the JACK client's process thread");
    jack_deactivate(client_);
    // Nulled so the destructor does not close the client.
    client_ = nullptr;
    return Err{std::string("the JACK server stopped")};
}

void JackBackend::stop() {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    cv_.notify_all();
}

void JackBackend::connect_ports() {
    auto connect = [&](const std::vector<std::string>& targets, std::vector<jack_port_t*>& ours,
                       bool ours_is_input) {
        // Targets pair with ports by index and the shorter list sets the count: three targets and
        // two ports make two connections. Auxiliary inputs are not connected here.
        for (std::size_t i = 0; i < targets.size() && i < ours.size(); ++i) {
            const char* mine = jack_port_name(ours[i]);
            // jack_connect takes the source port first, so the argument order flips for our input
            // ports.
            const int rc = ours_is_input ? jack_connect(client_, targets[i].c_str(), mine)
                                         : jack_connect(client_, mine, targets[i].c_str());
            // EEXIST means the connection already exists and is not reported.
            if (rc != 0 && rc != EEXIST)
                log()->error("could not connect {} and {}", mine, targets[i]);
        }
    };
    connect(options_.connect_jack_inputs, main_in_, true);
    connect(options_.connect_jack_outputs, main_out_, false);
}

int JackBackend::process_cb(std::uint32_t frames, void* self) noexcept {
    // Returning 0 keeps the client running; JACK treats a nonzero return as failure.
    static_cast<JackBackend*>(self)->process(frames);
    return 0;
}

void JackBackend::shutdown_cb(void* self) noexcept {
    auto* b = static_cast<JackBackend*>(self);
    std::lock_guard lock(b->mutex_);
    // Runs on a JACK library thread when the server goes away; the flag is set under mutex_ so
    // run's wait cannot miss it.
    b->server_gone_ = true;
    b->cv_.notify_all();
}

void JackBackend::process(std::uint32_t frames) noexcept {
    // Buffer pointers are fetched every period, as JACK may hand out different buffers each time.
    for (std::size_t i = 0; i < main_in_.size(); ++i)
        main_in_bufs_[i] = static_cast<const float*>(jack_port_get_buffer(main_in_[i], frames));
    for (std::size_t i = 0; i < aux_in_.size(); ++i)
        aux_in_bufs_[i] = static_cast<const float*>(jack_port_get_buffer(aux_in_[i], frames));
    for (std::size_t i = 0; i < main_out_.size(); ++i)
        main_out_bufs_[i] = static_cast<float*>(jack_port_get_buffer(main_out_[i], frames));
    BlockHandler* handler = handler_.load();
    if (handler == nullptr) {
        // With no handler set, outputs are zeroed so the server does not play stale data.
        for (float* out : main_out_bufs_) std::fill_n(out, frames, 0.0f);
        return;
    }
    jack_position_t pos{};
    const jack_transport_state_t state = jack_transport_query(client_, &pos);
    BlockIo io;
    io.main_in = main_in_bufs_;
    io.aux_in = aux_in_bufs_;
    io.main_out = main_out_bufs_;
    io.frames = frames;
    io.transport.playing = state == JackTransportRolling;
    io.transport.pos_samples = static_cast<std::int64_t>(pos.frame);
    io.transport.sample_rate = static_cast<float>(pos.frame_rate);
    // Musical fields are filled only when the server reports bar, beat and tick; otherwise they
    // keep BlockIo's defaults.
    if ((pos.valid & JackPositionBBT) != 0) {
        io.transport.tempo = double{pos.beats_per_minute};
        // Zero meter values fall back to 4 beats per bar and 1920 ticks per beat, which also keeps
        // the division below off zero.
        const double beats_per_bar = pos.beats_per_bar > 0 ? double{pos.beats_per_bar} : 4.0;
        const double ticks = pos.ticks_per_beat > 0 ? double{pos.ticks_per_beat} : 1920.0;
        // Bar and beat count from 1. Bar 3, beat 2, tick 960 with 1920 ticks per beat in 4/4 gives
        // 2*4 + 1 + 0.5 = 9.5 beats.
        io.transport.pos_beats = (pos.bar - 1) * beats_per_bar + (pos.beat - 1) + pos.tick / ticks;
    }
    handler->handle_block(io);
}

}  // namespace ostrel::fw
