#pragma once
// Plug-in parameters: atomic plain and normalized values that the audio
// thread reads every block and the host or editor sets between blocks.
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ostrel::fw {

class Param {
  public:
    virtual ~Param() = default;
    virtual const std::string& name() const noexcept = 0;
    virtual float normalized_value() const noexcept = 0;
    // Out-of-range values are clamped to 0..1 and snapped to the nearest step.
    virtual void set_normalized_value(float normalized) noexcept = 0;
};

// A choice among named variants; the plain value is the variant's index.
class EnumParam final : public Param {
  public:
    EnumParam(std::string name, std::vector<std::string> variants, std::int32_t default_index);

    const std::string& name() const noexcept override { return name_; }
    const std::vector<std::string>& variants() const noexcept { return variants_; }
    std::int32_t value() const noexcept { return value_.load(std::memory_order_relaxed); }
    std::int32_t default_value() const noexcept { return default_; }
    void set_value(std::int32_t index) noexcept;

    // The index mapped into 0..1 over the integer range (0 → 0.0, last → 1.0).
    float preview_normalized(std::int32_t index) const noexcept;
    float normalized_value() const noexcept override { return preview_normalized(value()); }
    void set_normalized_value(float normalized) noexcept override;
    // Number of steps between the first and the last variant.
    std::uint32_t step_count() const noexcept;

  private:
    std::string name_;
    std::vector<std::string> variants_;
    std::int32_t default_;
    std::atomic<std::int32_t> value_;
};

class BoolParam final : public Param {
  public:
    BoolParam(std::string name, bool default_value);

    const std::string& name() const noexcept override { return name_; }
    bool value() const noexcept { return value_.load(std::memory_order_relaxed); }
    bool default_value() const noexcept { return default_; }
    void set_value(bool v) noexcept { value_.store(v, std::memory_order_relaxed); }

    float normalized_value() const noexcept override { return value() ? 1.0f : 0.0f; }
    void set_normalized_value(float normalized) noexcept override { set_value(normalized >= 0.5f); }

  private:
    std::string name_;
    bool default_;
    std::atomic<bool> value_;
};

// One row of a plug-in's parameter table.
struct ParamEntry {
    std::string id;
    Param* param;
    std::string group;
};

// Extra state saved with the plug-in: field key → text, sorted by key.
using PersistedFields = std::map<std::string, std::string>;

// What a plug-in's parameter set gives the framework.
class Params {
  public:
    virtual ~Params() = default;
    virtual std::vector<ParamEntry> parameter_table() = 0;
    virtual PersistedFields write_persisted_fields() = 0;
    virtual void read_persisted_fields(const PersistedFields& fields) = 0;
};

}  // namespace ostrel::fw
