// GUI passes without a window: events go in as the bridge queues them, and
// the toolkit's own widgets say what they saw.
#include "window-bridge/gui_pass.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrel {
namespace {

using ::testing::Each;

const ImVec2 kScreen{480, 160};
constexpr int kButtons = 4;

// The centre of button i of a row of four.
ImVec2 button_centre(int i) { return ImVec2(40.0f + 110.0f * i + 30.0f, 70.0f); }

std::vector<GuiEvent> click_at(ImVec2 p, Modifiers m = {}) {
    return {EvPointerMoved{p}, EvPointerButton{p, PointerButton::Primary, true, m},
            EvPointerButton{p, PointerButton::Primary, false, m}};
}

void append(std::vector<GuiEvent>& into, std::vector<GuiEvent> more) {
    into.insert(into.end(), more.begin(), more.end());
}

// A row of buttons counting their clicks, and the key presses the toolkit
// reported, pass by pass.
struct PassRig {
    UiContext* ctx = ui_context_new();
    int clicks[kButtons] = {};
    int enter_presses = 0, ctrl_a_presses = 0, plain_a_presses = 0;
    double time = 0;

    PassRig(const PassRig&) = delete;
    PassRig() = default;
    ~PassRig() { ui_context_free(ctx); }

    void pass(std::vector<GuiEvent> events = {}, Modifiers held = {}) {
        GuiInput input;
        input.events = std::move(events);
        input.screen_size = kScreen;
        input.modifiers = held;
        input.time = (time += 1.0 / 60.0);
        ui_run_pass(*ctx, std::move(input), [&](UiContext&) {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(kScreen);
            ImGui::Begin("rig", nullptr, ImGuiWindowFlags_NoDecoration);
            for (int i = 0; i < kButtons; ++i) {
                ImGui::SetCursorScreenPos(ImVec2(40.0f + 110.0f * i, 50.0f));
                ImGui::PushID(i);
                if (ImGui::Button("b", ImVec2(60, 40))) ++clicks[i];
                ImGui::PopID();
            }
            const ImGuiIO& io = ImGui::GetIO();
            if (ImGui::IsKeyPressed(int(GuiKey::Enter), false)) ++enter_presses;
            if (ImGui::IsKeyPressed(int(GuiKey::A), false)) {
                ++(io.KeyCtrl ? ctrl_a_presses : plain_a_presses);
            }
            ImGui::End();
        });
    }
    // Passes without new input until nothing waits for a later pass.
    void settle(Modifiers held = {}) {
        for (int i = 0; i < 1000 && !ctx->deferred.empty(); ++i) pass({}, held);
        pass({}, held);
    }
};

TEST(PassInput, EveryClickOfABatchThatJumpsBetweenButtonsLands) {
    PassRig rig;
    rig.pass();
    std::vector<GuiEvent> batch;
    constexpr int kRounds = 25;
    for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i < kButtons; ++i) append(batch, click_at(button_centre(i)));
    }
    rig.pass(std::move(batch));
    rig.settle();
    EXPECT_THAT(rig.clicks, Each(kRounds));
}

TEST(PassInput, AJumpAndAClickInEachFrameLandEveryTime) {
    PassRig rig;
    rig.pass();  // the buttons' window exists from the second pass on
    constexpr int kFrames = 40;
    for (int f = 0; f < kFrames; ++f) rig.pass(click_at(button_centre(f % kButtons)));
    rig.settle();
    EXPECT_THAT(rig.clicks, Each(kFrames / kButtons));
}

// Keys as a fast typist or a tool sends them: presses, releases and
// modifier changes that meet in one batch are each seen in order.
TEST(PassInput, KeysAndModifiersOfOneBatchAreSeenInOrder) {
    const Modifiers none, ctrl{.ctrl = true, .command = true};
    auto key = [](GuiKey k, bool down) { return EvKey{k, down, false, {}}; };
    struct Case {
        const char* name;
        std::vector<GuiEvent> batch;
        Modifiers held_after;
        int enter, ctrl_a, plain_a;
    } cases[] = {
        {"Enter twice",
         {key(GuiKey::Enter, true), key(GuiKey::Enter, false), key(GuiKey::Enter, true),
          key(GuiKey::Enter, false)},
         none,
         2,
         0,
         0},
        {"Ctrl+A",
         {EvModifiers{ctrl}, key(GuiKey::A, true), key(GuiKey::A, false), EvModifiers{none}},
         none,
         0,
         1,
         0},
        {"A, then Ctrl held",
         {key(GuiKey::A, true), key(GuiKey::A, false), EvModifiers{ctrl}},
         ctrl,
         0,
         0,
         1},
        {"A with its repeats",
         {key(GuiKey::A, true), EvKey{GuiKey::A, true, true, {}}, EvKey{GuiKey::A, true, true, {}},
          key(GuiKey::A, false)},
         none,
         0,
         0,
         1},
    };
    for (const Case& c : cases) {
        PassRig rig;
        rig.pass();
        rig.pass(c.batch);
        rig.settle(c.held_after);
        EXPECT_EQ(rig.enter_presses, c.enter) << c.name;
        EXPECT_EQ(rig.ctrl_a_presses, c.ctrl_a) << c.name;
        EXPECT_EQ(rig.plain_a_presses, c.plain_a) << c.name;
    }
}

}  // namespace
}  // namespace ostrel
