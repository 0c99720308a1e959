#pragma once
// The median of a run's figures (the upper one of an even count); 0 of none.
#include <algorithm>
#include <vector>

namespace ostrel::bench {

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace ostrel::bench
