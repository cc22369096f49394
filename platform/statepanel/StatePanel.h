#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include <SDL.h>

#include <nlohmann/json.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/statepanel/LineRing.h"

namespace host {
class World;
}

namespace host::statepanel {

/// How the last frames went, for the state panel's header.
struct FrameStats {
    double stepMilliseconds = 0.0;  // the game's frame
    double drawMilliseconds = 0.0;  // its picture
    double framesPerSecond = 0.0;
};

/// The host's view into the running game, beside the game in its window and drawn with Dear
/// ImGui: the scene tree, the selected object's components (their described fields and what
/// the host keeps for them, as the state snapshot writes them), the store, the global
/// variables, the last log lines and events. Numbers, strings and flags of fields edit in
/// place through the fields' own setters. Costs nothing while hidden beyond keeping the last
/// log lines and events.
class StatePanel {
public:
    static constexpr int kWidth = 460;
    static constexpr std::size_t kKeptLines = 200;

    explicit StatePanel(World& world);
    ~StatePanel();
    StatePanel(const StatePanel&) = delete;
    StatePanel& operator=(const StatePanel&) = delete;

    /// Starts Dear ImGui on the window and its current OpenGL ES 3 context; false with a reason.
    bool open(SDL_Window* window, void* glContext, std::string& error);
    bool visible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }

    /// Passes a window event to the state panel while it shows.
    void processEvent(const SDL_Event& event);
    /// Whether the state panel is editing text, so keys and typing are its own.
    bool wantsKeyboard() const;
    /// Draws the state panel into the strip from `left` to the window's right edge.
    void draw(int left, int width, int height, const FrameStats& stats);

    /// Keeps an event of the trace (log lines come through the log itself).
    void noteEvent(const nlohmann::json& event);

private:
    void drawTree();
    void drawObjectNode(GameObject& object);
    void drawSelected();
    void drawStore();
    void drawGlobals();
    void drawLines(const char* id, const LineRing& lines);

    World& world_;
    bool started_ = false;
    bool visible_ = false;
    Ref<GameObject> selected_;
    std::string editError_;
    std::shared_ptr<LineRing> log_;
    LineRing events_;
};

}  // namespace host::statepanel
