#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include <SDL.h>

#include <nlohmann/json.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/inspector/LineRing.h"

namespace host {
class World;
}

namespace host::inspector {

/// How the last frames went, for the inspector's header.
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
class Inspector {
public:
    static constexpr int kWidth = 460;
    static constexpr std::size_t kKeptLines = 200;

    explicit Inspector(World& world);
    ~Inspector();
    Inspector(const Inspector&) = delete;
    Inspector& operator=(const Inspector&) = delete;

    /// Starts Dear ImGui on the window's renderer; false with a reason.
    bool open(SDL_Window* window, SDL_Renderer* renderer, std::string& error);
    bool visible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }

    /// Passes a window event to the inspector while it shows.
    void processEvent(const SDL_Event& event);
    /// Whether the inspector is editing text, so keys and typing are its own.
    bool wantsKeyboard() const;
    /// Draws the inspector into the strip from `left` to the window's right edge.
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
    SDL_Renderer* renderer_ = nullptr;
    bool started_ = false;
    bool visible_ = false;
    Ref<GameObject> selected_;
    std::string editError_;
    std::shared_ptr<LineRing> log_;
    LineRing events_;
};

}  // namespace host::inspector
