#pragma once
// A backend without a device: a thread paced by the clock, silent inputs,
// discarded outputs, and a transport that plays from the stream's start.
#include <condition_variable>
#include <mutex>
#include <vector>

#include "framework/backend.hpp"
#include "framework/standalone_options.hpp"

namespace ostrel::fw {

class DummyBackend final : public Backend {
  public:
    DummyBackend(const StandaloneOptions& options, const AudioIoLayout& layout);

    float sample_rate() const override { return static_cast<float>(rate_); }
    std::uint32_t period_size() const override { return period_; }
    Result<Unit, std::string> run(BlockHandler& handler) override;
    void stop() override;

  private:
    std::uint32_t rate_;
    std::uint32_t period_;
    double tempo_;
    std::vector<std::vector<float>> outputs_;
    std::vector<float*> out_ptrs_;
    std::vector<const float*> in_ptrs_;   // all null: silence
    std::vector<const float*> aux_ptrs_;  // all null: silence
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
};

}  // namespace ostrel::fw
