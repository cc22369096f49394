/*
 * Operates two on-screen panels, the one drawn by GameController and the one drawn by demo,
 * through queued clicks, and reads the results from the draw list and the components. A click is
 * queued first and takes effect in the next frame, so the helpers and tests pair the two. The
 * first panel has fixed rectangles, repeated here as numbers; the second is laid out at run time,
 * so its buttons are found by caption after a first frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gameplay/GameController.h"
#include "gameplay/demo.h"
#include "platform/anim/AnimationPlayer.h"
#include "platform/anim/Animator.h"
#include "platform/anim/SecondaryMotionBone.h"
#include "platform/gui/Gui.h"
#include "tests/support/TestWorld.h"

namespace {

using host::DrawKind;
using host::Rect;
using host::Vec2;

// Aiming at the middle keeps clicks clear of edge rules: {50, 70, 200, 20} gives (150, 80).
Vec2 centre(const Rect& r) { return {r.x + r.width * 0.5f, r.y + r.height * 0.5f}; }

/// A player with its animation player on a child and four bones on itself, and the controller.
struct DebugPanel {
    testing_support::TestWorld t;
    host::AnimationPlayer* animation = nullptr;
    std::vector<host::SecondaryMotionBone*> bones;

    // Bones are added in the order of boneStates, and that order is the index the panel works
    // with: 0 and 1 belong to "Breasts", 2 to "Tail", and 3 has no toggle.
    explicit DebugPanel(std::vector<bool> boneStates = {true, true, true, true}) {
        auto& player = t.world.createObject("Player");
        player.setTag("Player");
        animation = &t.world.createObject("Body", &player).addComponent<host::AnimationPlayer>();
        for (bool on : boneStates) {
            auto& b = player.addComponent<host::SecondaryMotionBone>();
            b.setEnabled(on);
            bones.push_back(&b);
        }
        t.world.createObject("Controller").addComponent<GameController>().m_Player = &player;
    }
    std::vector<bool> states() const {
        std::vector<bool> out;
        for (auto* b : bones) out.push_back(b->enabled());
        return out;
    }
    // Needs the frame after queueClick, because the click is handled in that frame's GUI pass.
    void click(Vec2 p) {
        t.world.gui().queueClick(p);
        t.frames(1);
    }
};

TEST(DebugPanelTest, DrawsTheHintAndTheThreeToggles) {
    DebugPanel p({true, true, false, true});
    // Switched off before the first pass, so the "Play Animation" toggle has to show the
    // component's real state and not a fixed start value.
    p.animation->setEnabled(false);
    p.t.frames(1);
    const auto& list = p.t.world.gui().drawList();
    // Stops the test on a wrong count, since the loop below indexes expected by the position in
    // this list.
    ASSERT_EQ(list.size(), 5u);
    const struct {
        DrawKind kind;
        Rect rect;
        const char* text;
        bool on;
    } expected[] = {
        {DrawKind::Label, {50, 50, 200, 20}, "Press arrow key to move", false},
        {DrawKind::Toggle, {50, 70, 200, 20}, "Play Animation", false},
        {DrawKind::Label, {50, 100, 250, 20}, "Choose secondary motion bone:", false},
        {DrawKind::Toggle, {50, 120, 100, 20}, "Breasts", true},
        {DrawKind::Toggle, {50, 140, 100, 20}, "Tail", false},
    };
    for (std::size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(list[i].kind, expected[i].kind);
        EXPECT_EQ(list[i].rect, expected[i].rect);
        EXPECT_EQ(list[i].text, expected[i].text);
        EXPECT_EQ(list[i].on, expected[i].on);
        EXPECT_EQ(list[i].matrix, host::Mat4(1.0f));
    }
}

// Both vectors list the bones in the order in which DebugPanel adds them.
struct BoneCase {
    const char* name;
    std::vector<bool> before;
    const char* clicked;  // nullptr: no click
    std::vector<bool> after;
};

TEST(DebugPanelTest, BreastsKeepsTheFirstTwoBonesInStepAndTheFourthIsNeverTouched) {
    const Vec2 breasts = centre({50, 120, 100, 20});
    const Vec2 tail = centre({50, 140, 100, 20});
    // Bone 0 is the one toggled and bone 1 copies it. In "click Breasts" the click turns bone 0
    // off, bone 1 follows, and bones 2 and 3 keep true and false. The first two rows need no
    // click, so the copying happens in every pass.
    const BoneCase cases[] = {
        {"B1 follows B0 without a click", {true, false, false, false}, nullptr, {true, true, false, false}},
        {"B1 follows a disabled B0", {false, true, true, true}, nullptr, {false, false, true, true}},
        {"click Breasts", {true, true, true, false}, "Breasts", {false, false, true, false}},
        {"click Breasts when off", {false, false, false, true}, "Breasts", {true, true, false, true}},
        {"click Tail", {true, true, true, true}, "Tail", {true, true, false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DebugPanel p(c.before);
        if (c.clicked == nullptr) {
            p.t.frames(1);
        } else {
            p.click(std::string(c.clicked) == "Tail" ? tail : breasts);
        }
        EXPECT_EQ(p.states(), c.after);
        // Two idle frames show that a click is used up once; a repeated toggle would switch the
        // bones back after one of them.
        p.t.frames(2);  // no click, no change
        EXPECT_EQ(p.states(), c.after);
    }
}

TEST(DebugPanelTest, PlayAnimationTogglesTheAnimationPlayer) {
    DebugPanel p;
    const Vec2 play = centre({50, 70, 200, 20});
    p.t.frames(1);
    EXPECT_TRUE(p.animation->enabled());
    p.click(play);
    EXPECT_FALSE(p.animation->enabled());
    p.click(play);
    EXPECT_TRUE(p.animation->enabled());
}

TEST(DebugPanelTest, FollowsTheAnimationPlayerWhenThePlayersObjectsChange) {
    // The panel keeps its lookups between passes; they must not outlive the objects they found.
    DebugPanel p;
    const Vec2 play = centre({50, 70, 200, 20});
    p.t.frames(1);
    // Destroyed after a pass has already looked it up, so a kept pointer would now dangle. The
    // next frame runs a pass with no animation player present.
    p.t.world.destroy(p.animation->gameObject());
    p.t.frames(1);
    auto& body = p.t.world.createObject("Body2", p.t.world.findWithTag("Player"));
    auto& fresh = body.addComponent<host::AnimationPlayer>();
    p.click(play);
    EXPECT_FALSE(fresh.enabled());
    body.setActive(false);
    // The earlier click left fresh disabled, so a click that still reached it would turn it on
    // again and fail the check.
    p.click(play);
    EXPECT_FALSE(fresh.enabled()) << "an inactive child is not looked into";
}

TEST(DebugPanelTest, WithoutAPlayerOnlyDraws) {
    testing_support::TestWorld t;
    t.world.createObject("Controller").addComponent<GameController>();
    // Clicks a bone toggle while m_Player is empty: the pass has to get through without bones and
    // still draw its five controls.
    t.world.gui().queueClick(centre({50, 120, 100, 20}));
    t.frames(1);
    EXPECT_EQ(t.world.gui().drawList().size(), 5u);
}

struct DemoPanel {
    testing_support::TestWorld t;
    host::Animator* animator = nullptr;

    DemoPanel() {
        animator = &t.world.createObject("Character").addComponent<host::Animator>();
        t.world.createObject("Demo").addComponent<demo>().animator = animator;
        // Fills the draw list, from which button() takes its rectangles.
        t.frames(1);
    }
    // Returns an empty rectangle after recording a failure, because the fatal googletest
    // assertions can't be used in a function that returns a value.
    Rect button(const std::string& caption) {
        for (const auto& c : t.world.gui().drawList()) {
            if (c.kind == DrawKind::Button && c.text == caption) return c.rect;
        }
        ADD_FAILURE() << "no button " << caption;
        return {};
    }
};

// Caption and trigger are separate strings: "martial arts" is shown with a space, while the
// trigger "martialarts" has none.
TEST(DemoPanelTest, EachButtonFiresItsTrigger) {
    const std::pair<const char*, const char*> cases[] = {
        {"movements", "movements"},
        {"sports", "sports"},
        {"martial arts", "martialarts"},
    };
    for (const auto& [caption, trigger] : cases) {
        SCOPED_TRACE(caption);
        DemoPanel d;
        d.t.world.gui().queueClick(centre(d.button(caption)));
        d.t.frames(1);
        EXPECT_EQ(d.animator->triggerHistory(), std::vector<std::string>{trigger});
        // Drawing the button again without a click must not fire the trigger a second time.
        d.t.frames(2);
        EXPECT_EQ(d.animator->triggerHistory().size(), 1u);
    }
}

TEST(DemoPanelTest, ButtonsOnTopAndTheCaptionBetweenFlexibleSpaces) {
    DemoPanel d;
    const auto& list = d.t.world.gui().drawList();
    std::vector<std::string> order;
    for (const auto& c : list) order.push_back(c.text);
    EXPECT_EQ(order,
              (std::vector<std::string>{"", "movements", "sports", "martial arts",
                                        "This is just a tiny sample of the 2534 animations inside of this library."}));
    // Entry 0 is the group with empty text and entry 4 the long caption, as the order check above
    // has just established. The group spans the full screen height, and more than 100 units must
    // remain on both sides of the caption, which shows that the flexible spaces took up the free
    // height.
    const Rect group = list[0].rect;
    const Rect caption = list[4].rect;
    EXPECT_EQ(group.height, static_cast<float>(d.t.world.gui().screenSize().y));
    EXPECT_GT(caption.y, d.button("martial arts").y + 100.0f);
    EXPECT_LT(caption.y + caption.height, group.height - 100.0f);
}

}  // namespace
