/*
 * Draws a live view of the world in one ImGui window and writes edits back into it. Log lines are
 * gathered from construction on, while drawing and input wait until open has succeeded and the
 * panel is visible. Each draw rebuilds the whole window from the current world: a click in the
 * tree sets selected_, which the section below it reads in the same frame. An edited field goes
 * through setField, and a refusal is kept in editError_ for the header.
 */
#include "platform/statepanel/StatePanel.h"

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>
#include <imgui_stdlib.h>

#include "platform/core/World.h"
#include "platform/prefs/PreferencesStore.h"
#include "platform/resources/Resources.h"

namespace host::statepanel {

namespace {

const ImVec4 kInactive{0.55f, 0.55f, 0.55f, 1.0f};
constexpr float kValueColumn = 170.0f;

/// Writes an edited value through the field's own setter, as the scene loader would.
bool setField(World& world, Component& component, const FieldInfo& field, const nlohmann::json& value,
              std::string& error) {
    // An edit names no other scene objects, so the setter gets an empty map; being static, it is
    // built only once.
    static const std::unordered_map<std::string, GameObject*> kNoObjects;
    LoadContext context{world, kNoObjects};
    std::string why;
    if (field.set(component, value, context, why)) return true;
    error = field.name + ": " + why;
    return false;
}

/// A value as the state snapshot writes it: whole numbers without a fraction (12, not 12.0).
std::string shown(nlohmann::json value) {
    // A lambda cannot name itself, so it receives itself as an argument in order to recurse into
    // arrays and objects.
    const auto tidy = [](auto& self, nlohmann::json& j) -> void {
        if (j.is_number_float()) {
            const double v = j.get<double>();
            // The finite and size tests guard the cast, which is undefined for values that do not
            // fit. Below 9.0e15 a double still holds every whole number exactly. So 12.0 becomes
            // 12, while 12.5 stays as it is.
            if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9.0e15) j = static_cast<std::int64_t>(v);
        } else if (j.is_structured()) {
            for (auto& item : j) self(self, item);
        }
    };
    tidy(tidy, value);
    // dump throws on invalid UTF-8 by default; replace puts a substitute character there instead.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

StatePanel::StatePanel(World& world)
    : world_(world), log_(std::make_shared<LineRing>(kKeptLines)), events_(kKeptLines) {
    // Registered here and not in open, so lines logged before the panel starts are kept too.
    world_.log().addSink(log_);
}

StatePanel::~StatePanel() {
    // Comes before the started_ check because the sink was added even if open was never called or
    // failed.
    world_.log().removeSink(log_);
    if (!started_) return;
    // The backends keep their data in the ImGui context, so they shut down before it is destroyed.
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

bool StatePanel::open(SDL_Window* window, void* glContext, std::string& error) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Nothing of the state panel's layout is written beside the game.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    if (!ImGui_ImplSDL2_InitForOpenGL(window, glContext) || !ImGui_ImplOpenGL3_Init("#version 300 es")) {
        error = "cannot start the state panel's drawing";
        ImGui::DestroyContext();
        return false;
    }
    // From here on the other methods may touch ImGui; without a context, calls such as GetIO would
    // fail.
    started_ = true;
    return true;
}

void StatePanel::processEvent(const SDL_Event& event) {
    if (started_ && visible_) ImGui_ImplSDL2_ProcessEvent(&event);
}

// The flags are tested first because GetIO needs a context. A hidden panel never claims the
// keyboard, even if a text box was active when it was hidden.
bool StatePanel::wantsKeyboard() const { return started_ && visible_ && ImGui::GetIO().WantTextInput; }

void StatePanel::noteEvent(const nlohmann::json& event) {
    // Log lines have their own list.
    if (const auto it = event.find("event"); it != event.end() && *it == "log") return;
    events_.push(event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void StatePanel::draw(int left, int width, int height, const FrameStats& stats) {
    // Returns before any NewFrame call, as a frame once begun must also be ended by Render.
    if (!started_ || !visible_) return;
    // The backends go first: they supply the display size, input and time that ImGui::NewFrame
    // works from.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    // Set again every frame, so the window follows the strip when the game window changes size.
    ImGui::SetNextWindowPos(ImVec2(static_cast<float>(left), 0.0f));
    ImGui::SetNextWindowSize(ImVec2(static_cast<float>(width), static_cast<float>(height)));
    ImGui::Begin("Game state", nullptr,
                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoSavedSettings);
    ImGui::Text("%s  frame %lld  time %.2f s", world_.activeSceneName().c_str(), world_.time().frameCount(),
                world_.time().timeAsDouble());
    ImGui::Text("frame %.2f ms  picture %.2f ms  %.0f fps", stats.stepMilliseconds, stats.drawMilliseconds,
                stats.framesPerSecond);
    // Drawn before the fields are, so a refused edit shows up here from the next frame.
    if (!editError_.empty()) ImGui::TextColored(ImVec4(1.0f, 0.45f, 0.4f, 1.0f), "%s", editError_.c_str());
    if (ImGui::CollapsingHeader("Scene", ImGuiTreeNodeFlags_DefaultOpen)) drawTree();
    if (ImGui::CollapsingHeader("Selected", ImGuiTreeNodeFlags_DefaultOpen)) drawSelected();
    if (ImGui::CollapsingHeader("Store")) drawStore();
    if (ImGui::CollapsingHeader("Globals")) drawGlobals();
    if (ImGui::CollapsingHeader("Log")) drawLines("log", *log_);
    if (ImGui::CollapsingHeader("Events")) drawLines("events", events_);
    ImGui::End();
    ImGui::Render();
    // Render only prepares the draw lists; this call issues the OpenGL commands.
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void StatePanel::drawTree() {
    ImGui::BeginChild("tree", ImVec2(0.0f, 220.0f), true);
    // Indexed: activating an object may create others.
    const auto& objects = world_.objects();
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Only roots start here; drawObjectNode reaches their descendants by recursion.
        if (objects[i]->transform().parent() == nullptr) drawObjectNode(*objects[i]);
    }
    ImGui::EndChild();
}

void StatePanel::drawObjectNode(GameObject& object) {
    // Every node uses the same labels "##active" and "node"; the object's address keeps their
    // ImGui state apart, even for objects with equal names.
    ImGui::PushID(&object);
    bool active = object.activeSelf();
    if (ImGui::Checkbox("##active", &active)) object.setActive(active);
    ImGui::SameLine();
    const auto& children = object.transform().children();
    // Only the arrow opens a node, which leaves a click on the name free to select it.
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    if (children.empty()) flags |= ImGuiTreeNodeFlags_Leaf;
    if (selected_.get() == &object) flags |= ImGuiTreeNodeFlags_Selected;
    // Read after the checkbox, so a change shows in this frame. An object with its own box ticked
    // is still grey while a parent is inactive.
    const bool shown = object.activeInHierarchy();
    if (!shown) ImGui::PushStyleColor(ImGuiCol_Text, kInactive);
    const bool open = ImGui::TreeNodeEx("node", flags, "%s", object.name().c_str());
    if (!shown) ImGui::PopStyleColor();
    // Asks about the last item submitted, so it must follow the tree node and precede the
    // children. A click that opens or closes the node does not select it.
    if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) selected_ = &object;
    if (open) {
        // Indexed, as the roots are.
        for (std::size_t i = 0; i < children.size(); ++i) drawObjectNode(children[i]->gameObject());
        // Needed only for a node that returned open; an extra pop would unbalance ImGui's stack.
        ImGui::TreePop();
    }
    ImGui::PopID();
}

void StatePanel::drawSelected() {
    GameObject* object = selected_.get();
    if (object == nullptr) {
        ImGui::TextDisabled("Select an object in the tree.");
        return;
    }
    ImGui::Text("%s  tag \"%s\"  %s", object->name().c_str(), object->tag().c_str(),
                object->activeInHierarchy() ? "active" : "inactive");
    const Vec3 p = object->transform().localPosition();
    ImGui::Text("position %.3g %.3g %.3g", p.x, p.y, p.z);
    const SaveContext save{world_.types(), world_.resourcesIfSet()};
    for (std::size_t ci = 0; ci < object->components().size(); ++ci) {
        Component& c = *object->components()[ci];
        // The list can still hold components that are no longer alive.
        if (!c.isAlive()) continue;
        const TypeInfo* type = world_.types().typeOf(c);
        ImGui::PushID(&c);
        // A component without a registered type still gets a heading from typeName, but no fields
        // or state.
        const std::string title = type != nullptr ? type->name : std::string(c.typeName());
        // The id "component" is separate from the visible text, so the node keeps its open state
        // when the task count in the title changes.
        if (ImGui::TreeNodeEx("component", ImGuiTreeNodeFlags_DefaultOpen, "%s%s  tasks %zu", title.c_str(),
                              c.enabled() ? "" : " (disabled)", world_.tasks().activeCountOf(c))) {
            if (type != nullptr) {
                for (const FieldInfo& f : type->fields) {
                    if (!f.get) continue;
                    nlohmann::json value;
                    // Read anew each frame, so a field nobody is editing follows the running game.
                    f.get(c, save, value);
                    ImGui::PushID(f.name.c_str());
                    // Name on the left, value beside it: the widgets' own labels would sit
                    // outside a narrow panel.
                    ImGui::TextUnformatted(f.name.c_str());
                    ImGui::SameLine(kValueColumn);
                    ImGui::SetNextItemWidth(-1.0f);
                    std::string error;
                    // A widget appears only if the declared type and the actual JSON value agree.
                    // A "number" field that yields null, for instance, falls through to plain
                    // text. The setter runs only when the widget reports a change.
                    if (f.type == "bool" && value.is_boolean()) {
                        bool b = value.get<bool>();
                        if (ImGui::Checkbox("##value", &b) && !setField(world_, c, f, b, error)) editError_ = error;
                    } else if (f.type == "int" && value.is_number_integer()) {
                        int i = value.get<int>();
                        // Steps of 0 hide the plus and minus buttons. The value is applied on
                        // Enter, so half-typed input such as the 1 of 15 never reaches the setter.
                        if (ImGui::InputInt("##value", &i, 0, 0, ImGuiInputTextFlags_EnterReturnsTrue) &&
                            !setField(world_, c, f, i, error))
                            editError_ = error;
                    } else if (f.type == "number" && value.is_number()) {
                        float v = value.get<float>();
                        if (ImGui::InputFloat("##value", &v, 0.0f, 0.0f, "%g", ImGuiInputTextFlags_EnterReturnsTrue) &&
                            !setField(world_, c, f, v, error))
                            editError_ = error;
                    } else if (f.type == "string" && value.is_string()) {
                        std::string text = value.get<std::string>();
                        if (ImGui::InputText("##value", &text, ImGuiInputTextFlags_EnterReturnsTrue) &&
                            !setField(world_, c, f, text, error))
                            editError_ = error;
                    } else {
                        // Passed through "%s" because a value may itself contain percent signs.
                        ImGui::TextWrapped("%s", shown(value).c_str());
                    }
                    ImGui::PopID();
                }
                // Extra state is display only: it is collected into a fresh object and has no
                // setter.
                if (type->state) {
                    nlohmann::json state = nlohmann::json::object();
                    type->state(c, state);
                    for (const auto& [key, v] : state.items()) {
                        ImGui::TextColored(ImVec4(0.6f, 0.8f, 1.0f, 1.0f), "%s: %s", key.c_str(), shown(v).c_str());
                    }
                }
            }
            ImGui::TreePop();
        }
        ImGui::PopID();
    }
}

void StatePanel::drawStore() {
    const PreferencesStore& store = world_.prefs();
    // EndTable may be called only if BeginTable returned true.
    if (ImGui::BeginTable("store", 3, ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerV)) {
        for (const auto& [key, value] : store.values()) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(key.c_str());
            ImGui::TableNextColumn();
            // Quotes tell the string "5" from the integer 5.
            if (const auto* i = std::get_if<std::int32_t>(&value)) {
                ImGui::Text("%" PRId32, *i);
            } else {
                ImGui::Text("\"%s\"", std::get<std::string>(value).c_str());
            }
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(store.isSaved(key) ? "saved" : "unsaved");
        }
        ImGui::EndTable();
    }
}

void StatePanel::drawGlobals() {
    // Integers and floats are separate collections, so the suffix tells apart two globals that
    // share a name.
    for (const auto& [name, v] : world_.globals().ints()) ImGui::Text("%s = %" PRId32 " (int)", name.c_str(), v);
    for (const auto& [name, v] : world_.globals().floats())
        ImGui::Text("%s = %g (float)", name.c_str(), static_cast<double>(v));
}

void StatePanel::drawLines(const char* id, const LineRing& lines) {
    // The id gives each list its own scroll position.
    ImGui::BeginChild(id, ImVec2(0.0f, 180.0f), true, ImGuiWindowFlags_HorizontalScrollbar);
    for (std::size_t i = 0; i < lines.size(); ++i) ImGui::TextUnformatted(lines.at(i).c_str());
    // Follows the newest line unless the reader scrolled up.
    if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY()) ImGui::SetScrollHereY(1.0f);
    ImGui::EndChild();
}

}  // namespace host::statepanel
