/*
 * Routes each settings problem reported while an instance lives into one static vector, which
 * construction clears; destruction unsets the sink.
 */
#pragma once
// Test helper: the settings loaders' reports, collected for a scope.
#include <vector>

#include "ostrel-core/settings_report.hpp"

namespace ostrel::test {

class CapturedReports {
  public:
    CapturedReports() {
        all().clear();
        set_settings_problem_sink([](const SettingsProblem& p) { all().push_back(p); });
    }
    // Copies are deleted, since a copy's destructor would unset the sink the original still relies
    // on.
    CapturedReports(const CapturedReports&) = delete;
    CapturedReports& operator=(const CapturedReports&) = delete;
    ~CapturedReports() { set_settings_problem_sink(nullptr); }

    static std::vector<SettingsProblem>& all() {
        static std::vector<SettingsProblem> reports;
        return reports;
    }
};

}  // namespace ostrel::test
