#pragma once
// What the editor's draw hands back to the frame update each frame. An
// output with no actions, no size request and no reset asks for nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ostrel-targets/reference_target.hpp"

namespace ostrel {

// One change of the user's targets, carried out in list order through the
// target store.
struct TargetAction {
    // Store the target, replacing a user target with the same id.
    struct Upsert {
        ReferenceTarget target;
    };
    // Remove the user target with this id.
    struct Delete {
        std::string id;
    };
    std::variant<Upsert, Delete> change;
};

// A window size in points.
struct SizeRequest {
    std::uint32_t width = 0, height = 0;
    friend bool operator==(SizeRequest, SizeRequest) = default;
};

struct PanelOutput {
    std::vector<TargetAction> actions;  // in the order produced
    std::optional<SizeRequest> size_request;
    bool reset = false;  // the user asked to reset the measurement this frame
};

}  // namespace ostrel
