#pragma once
// The JACK backend: one JACK client with ports for the chosen layout (the
// auxiliary inputs as their own ports), run by the server's process thread,
// passing on the server's transport. Never starts a server. When the server
// goes away, `run` ends the client's process thread and says so; the client
// is then left open and unused until the process ends.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/result.hpp"
#include "framework/backend.hpp"
#include "framework/standalone_options.hpp"

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

namespace ostrel::fw {

class JackBackend final : public Backend {
  public:
    // Fails when no server runs or the client cannot be set up.
    static Result<std::unique_ptr<Backend>, std::string> open(const std::string& client_name,
                                                              const StandaloneOptions& options,
                                                              const AudioIoLayout& layout);
    ~JackBackend() override;

    float sample_rate() const override;
    std::uint32_t period_size() const override;
    Result<Unit, std::string> run(BlockHandler& handler) override;
    void stop() override;

  private:
    JackBackend() = default;
    static int process_cb(std::uint32_t frames, void* self) noexcept;
    static void shutdown_cb(void* self) noexcept;
    void process(std::uint32_t frames) noexcept;
    void connect_ports();

    jack_client_t* client_ = nullptr;
    // Read once while the server is there.
    float rate_ = 0;
    std::uint32_t period_ = 0;
    StandaloneOptions options_;
    std::vector<jack_port_t*> main_in_, aux_in_, main_out_;
    std::vector<const float*> main_in_bufs_, aux_in_bufs_;
    std::vector<float*> main_out_bufs_;
    std::atomic<BlockHandler*> handler_{nullptr};
    std::mutex mutex_;
    std::condition_variable cv_;
    bool stopping_ = false;
    bool server_gone_ = false;
};

}  // namespace ostrel::fw
