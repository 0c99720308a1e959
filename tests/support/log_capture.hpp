#pragma once
// What one logger source writes while the capture lasts, as "level source:
// message" lines, whatever OSTREL_LOG says.
#include <memory>
#include <sstream>
#include <string>

#include <spdlog/sinks/ostream_sink.h>

#include "framework/logger.hpp"

namespace ostrel::test {

class LogCapture {
  public:
    explicit LogCapture(std::string source)
        : source_(std::move(source)),
          sink_(std::make_shared<spdlog::sinks::ostream_sink_mt>(text_)) {
        sink_->set_pattern("%l %n: %v");
        fw::log_target(source_)->sinks().push_back(sink_);
        fw::log_target(source_)->set_level(spdlog::level::info);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    ~LogCapture() { std::erase(fw::log_target(source_)->sinks(), sink_); }
    std::string text() const { return text_.str(); }

  private:
    std::string source_;
    std::ostringstream text_;
    std::shared_ptr<spdlog::sinks::ostream_sink_mt> sink_;
};

}  // namespace ostrel::test
