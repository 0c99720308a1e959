#pragma once
// A suite of cases that each start the real program: one temporary
// directory and JACK server for the whole suite, a LiveEditor of its own for
// every case (a home of its own too), and the program's output printed when
// a case fails.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "tests/e2e/live_editor.hpp"
#include "tests/support/temp_dir.hpp"

namespace ostrel::e2e {

class LiveEditorSuite : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = new test::TempDir();
        server_ = new JackServer(dir_->path());
    }
    static void TearDownTestSuite() {
        delete server_;
        delete dir_;
    }
    void SetUp() override {
        editor_ = std::make_unique<LiveEditor>(*server_, dir_->path(), ++serial_);
    }
    void TearDown() override {
        if (HasFailure())
            std::fprintf(stderr, "ostrel said:\n%s\n", editor_->program_output().c_str());
        editor_.reset();
    }

    // The program started (at 1600 x 1500 unless `options` say otherwise);
    // a fatal failure when it did not come up.
    void start(const LiveEditorOptions& options = {}) {
        const auto failure = editor_->start(options);
        ASSERT_FALSE(failure) << *failure;
    }

    LiveEditor& editor() { return *editor_; }

    static inline test::TempDir* dir_ = nullptr;
    static inline JackServer* server_ = nullptr;
    static inline int serial_ = 0;
    std::unique_ptr<LiveEditor> editor_;
};

}  // namespace ostrel::e2e
