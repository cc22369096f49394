/*
 * Builds a JSON snapshot of a world in one pass: its objects first, then the GUI, preferences,
 * globals, keyboard, ads and HTTP client. One SaveContext and one Placements cache serve the whole
 * object loop, so an object's path and world transform come from its parent's stored result
 * instead of a fresh walk to the root. The converters return plain JSON values, and tidyNumbers
 * walks the finished document once at the end. The world must not change during the pass, because
 * the cache is keyed by transform addresses and holds values already worked out.
 */
#include "app/StateDocument.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ads/AdLayout.h"
#include "platform/ads/MobileAdsSdk.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/gui/Gui.h"
#include "platform/gui/KeyboardLayout.h"
#include "platform/gui/TouchScreenKeyboard.h"
#include "platform/http/HttpClient.h"
#include "platform/prefs/PreferencesStore.h"
#include "platform/resources/Resources.h"
#include "platform/text/Numbers.h"
#include "platform/text/Utf8.h"

namespace {

using nlohmann::json;

json vec3(host::Vec3 v) {
    return json::array({host::plainNumber(v.x), host::plainNumber(v.y), host::plainNumber(v.z)});
}

/// Milliseconds: frames are 1/60 s apart, and the accumulated float frame times add noise below.
double gameTime(double seconds) { return std::round(seconds * 1000.0) / 1000.0; }

/// What each object's place in the hierarchy gives the document, worked out once per object from
/// its parent's, so that a deep chain costs no more per object than a flat scene.
struct Placement {
    host::Mat4 world{1.0f};
    host::Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    std::string path;
    bool pathShown = true;  // false: longer than kMaxPathBytes
};

// Remembers a Placement per transform for the length of one document. The references it hands out
// stay valid while more entries are added, since an unordered_map does not move its elements when
// it grows.
class Placements {
public:
    const Placement& of(const host::Transform& t) {
        // One object is looked up several times, by itself and by its children; only the first
        // lookup does any work.
        if (const auto it = known_.find(&t); it != known_.end()) return it->second;
        // The chain up to the nearest known ancestor, then down again, without recursion.
        chain_.clear();
        // Stops past the root or at the first ancestor already placed. With A/B/C and only A
        // known, the chain becomes C, B.
        for (const host::Transform* p = &t; p != nullptr && known_.find(p) == known_.end(); p = p->parent())
            chain_.push_back(p);
        // Backwards, so that a parent is placed before its child: add() uses the parent's entry
        // without checking that it was found.
        for (auto it = chain_.rbegin(); it != chain_.rend(); ++it) add(**it);
        return known_.find(&t)->second;
    }

private:
    // The same products, in the same order, as the transform's own world values.
    void add(const host::Transform& t) {
        Placement out;
        const host::Mat4 local = host::trs(t.localPosition(), t.localRotation(), t.localScale());
        const std::string& name = t.gameObject().name();
        if (const host::Transform* parent = t.parent(); parent == nullptr) {
            out.world = local;
            out.rotation = t.localRotation();
            out.path = name;
        } else {
            // Last used before the emplace below; of() guarantees that the parent has an entry by
            // now.
            const Placement& above = known_.find(parent)->second;
            // The parent's matrix stands on the left, so a point goes through the local transform
            // first and the parent's after it.
            out.world = above.world * local;
            // Rotation is carried apart from the matrix, so scale never has to be taken out of it
            // again. Normalizing at each level keeps rounding errors from growing down a deep
            // chain.
            out.rotation = glm::normalize(above.rotation * t.localRotation());
            // The length is tested before the string is built, with 1 for the slash. A parent path
            // of 4090 bytes and a name of 5 make 4096 and are still shown; a name of 6 is not.
            // Once a path is hidden, those of all its descendants are too.
            out.pathShown = above.pathShown && above.path.size() + 1 + name.size() <= kMaxPathBytes;
            if (out.pathShown) out.path = above.path + "/" + name;
        }
        // Matters for a root whose name alone is too long; a child's path was already tested above
        // and either fits or is empty.
        if (out.path.size() > kMaxPathBytes) {
            out.pathShown = false;
            out.path.clear();
        }
        known_.emplace(&t, std::move(out));
    }

    std::unordered_map<const host::Transform*, Placement> known_;
    std::vector<const host::Transform*> chain_;
};

// Null means too long. A root with an empty name still has the path "", which is a different
// answer.
json pathJson(const Placement& p) { return p.pathShown ? json(p.path) : json(nullptr); }

// A component without a registered type is still listed, under the name it gives itself, with
// empty "fields" and "state" objects, so the members are the same for every component.
json componentJson(const host::World& world, const host::Component& c, const host::SaveContext& save) {
    json out = json::object();
    const host::TypeInfo* type = world.types().typeOf(c);
    out["class"] = type != nullptr ? type->name : std::string(c.typeName());
    out["enabled"] = c.enabled();
    json fields = json::object();
    if (type != nullptr) {
        for (const host::FieldInfo& f : type->fields) {
            // Indexing creates the member as null and hands it to the getter to fill, so a getter
            // that writes nothing leaves a visible null. A field without a getter does not appear.
            if (f.get) f.get(c, save, fields[f.name]);
        }
    }
    out["fields"] = std::move(fields);
    json state = json::object();
    if (type != nullptr && type->state) type->state(c, state);
    out["state"] = std::move(state);
    out["tasks"] = world.tasks().activeCountOf(c);
    return out;
}

json objectJson(const host::World& world, const host::GameObject& o, const host::SaveContext& save,
                Placements& placements) {
    json out = json::object();
    // This also places all ancestors, so the later lookups of the parent only read the cache and
    // `place` can be held throughout.
    const Placement& place = placements.of(o.transform());
    out["path"] = pathJson(place);
    out["id"] = o.sceneId().empty() ? json(nullptr) : json(o.sceneId());
    out["name"] = o.name();
    out["tag"] = o.tag();
    out["active"] = o.activeSelf();
    out["activeInHierarchy"] = o.activeInHierarchy();
    const host::Transform* parent = o.transform().parent();
    // Null both for a root and for a child whose parent has no scene id; "parentPath" is what
    // tells the two apart, unless that path is too long.
    out["parent"] = parent != nullptr && !parent->gameObject().sceneId().empty() ? json(parent->gameObject().sceneId())
                                                                                 : json(nullptr);
    out["parentPath"] = parent != nullptr ? pathJson(placements.of(*parent)) : json(nullptr);
    const host::Transform& t = o.transform();
    out["position"] = vec3(t.localPosition());
    out["euler"] = vec3(t.localEulerAngles());
    out["scale"] = vec3(t.localScale());
    // The parent's matrix alone is enough, since an object's own rotation and scale do not move
    // its origin. A root's local position is already its world position.
    out["worldPosition"] = vec3(
        parent != nullptr ? host::transformPoint(placements.of(*parent).world, t.localPosition()) : t.localPosition());
    out["worldEuler"] = vec3(host::quatToEuler(place.rotation));
    json components = json::array();
    for (const auto& c : o.components()) {
        // Components no longer alive are skipped, so an index in this array need not match the one
        // in components().
        if (c->isAlive()) components.push_back(componentJson(world, *c, save));
    }
    out["components"] = std::move(components);
    return out;
}

const char* kindName(host::DrawKind kind) {
    switch (kind) {
        case host::DrawKind::Label: return "Label";
        case host::DrawKind::Texture: return "Texture";
        case host::DrawKind::Box: return "Box";
        case host::DrawKind::Button: return "Button";
        case host::DrawKind::Toggle: return "Toggle";
        case host::DrawKind::TextField: return "TextField";
    }
    // Reached only by a value that has no case above. Leaving out a default case lets compiler
    // warnings point at a newly added kind.
    return "?";
}

json rectJson(const host::Rect& r) {
    return json::array(
        {host::plainNumber(r.x), host::plainNumber(r.y), host::plainNumber(r.width), host::plainNumber(r.height)});
}

/// The rectangle through the GUI matrix: the bounds of its four corners, in screen pixels.
host::Rect transformed(const host::Rect& r, const host::Mat4& m) {
    // All four corners are needed, because a rotation can make any of them the outermost. A
    // quarter turn that maps (x, y) to (-y, x) takes the rectangle 0, 0, 40, 10 to -10, 0, 10, 40.
    const host::Vec2 corners[] = {
        {r.x, r.y}, {r.x + r.width, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}};
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        // With w at 1 the matrix's translation applies. The result's own w is not used, so the
        // matrix is taken to have no perspective.
        const host::Vec4 p = m * host::Vec4(corners[i].x, corners[i].y, 0.0f, 1.0f);
        // The first corner sets all four bounds. Compared with the initial zeros instead, a
        // rectangle from x 100 to 200 would seem to start at 0.
        if (i == 0 || p.x < minX) minX = p.x;
        if (i == 0 || p.y < minY) minY = p.y;
        if (i == 0 || p.x > maxX) maxX = p.x;
        if (i == 0 || p.y > maxY) maxY = p.y;
    }
    return host::Rect{minX, minY, maxX - minX, maxY - minY};
}

json drawListJson(const host::Gui& gui, const host::Resources* resources) {
    json out = json::array();
    for (const host::DrawCommand& d : gui.drawList()) {
        json item = json::object();
        item["kind"] = kindName(d.kind);
        item["rect"] = rectJson(d.rect);
        item["screenRect"] = rectJson(transformed(d.rect, d.matrix));
        item["text"] = d.text;
        if (d.texture) {
            // The resource path is preferred; the texture's own name stands in when there are no
            // resources or they give an empty path.
            const std::string path = resources != nullptr ? resources->pathOf(*d.texture) : std::string();
            item["texture"] = path.empty() ? d.texture->name() : path;
        } else {
            item["texture"] = nullptr;
        }
        item["on"] = d.on;
        item["style"] = d.style.toJson();
        out.push_back(std::move(item));
    }
    return out;
}

json prefsJson(const host::PreferencesStore& prefs) {
    json out = json::array();
    for (const auto& [key, value] : prefs.values()) {
        json item{{"key", key}};
        if (const auto* i = std::get_if<std::int32_t>(&value)) {
            item["type"] = "int";
            item["value"] = *i;
        } else {
            item["type"] = "string";
            // Throws std::bad_variant_access if the store ever holds a third kind of value, so a
            // new kind needs its own branch here.
            item["value"] = std::get<std::string>(value);
        }
        item["saved"] = prefs.isSaved(key);
        out.push_back(std::move(item));
    }
    return out;
}

/// The keys as drawn, so that a script can tap them.
json keyboardJson(const host::World& world) {
    const host::TouchScreenKeyboard* keyboard = world.gui().keyboard();
    const bool open = keyboard != nullptr && keyboard->active();
    json out = {{"open", open}, {"text", keyboard != nullptr ? keyboard->text() : std::string()}};
    json keys = json::array();
    if (open) {
        // The caret is a byte offset into the text, as the substr shows; the document gives the
        // utf8::length of the text before it. The member is there only while the keyboard is open.
        out["caret"] = host::utf8::length(std::string_view(keyboard->text()).substr(0, keyboard->caret()));
        // Laid out anew from the current screen size, so the rectangles follow a change of size
        // between two snapshots.
        const host::KeyboardLayout layout(static_cast<float>(world.screen().width),
                                          static_cast<float>(world.screen().height));
        for (const host::KeyboardKey& key : layout.keys()) {
            // The action decides before the character does. The space key gets a word, as a bare "
            // " is easily overlooked in a script.
            std::string name = key.action == host::KeyboardKey::Action::Backspace ? "Backspace"
                               : key.action == host::KeyboardKey::Action::Done    ? "Done"
                               : key.character == " "                             ? "Space"
                                                                                  : std::string(key.character);
            keys.push_back({{"key", std::move(name)}, {"label", key.label}, {"rect", rectJson(key.rect)}});
        }
    }
    // Written for a closed keyboard too, as an empty array, so a reader can loop over it without a
    // test.
    out["keys"] = std::move(keys);
    return out;
}

/// The ads on show as the player sees them, with the interstitial's close button.
json adsJson(const host::World& world) {
    const auto w = static_cast<float>(world.screen().width);
    const auto h = static_cast<float>(world.screen().height);
    json out = json::object();
    const host::ads::AdId shown = world.ads().shownInterstitial();
    // Id 0 stands for no interstitial, and the whole member is then null instead of an object with
    // a button that is not on screen.
    out["interstitial"] =
        shown == 0 ? json(nullptr)
                   : json{{"id", shown}, {"closeButton", rectJson(host::ads::interstitialCloseButton(w, h))}};
    std::vector<host::ads::MobileAdsSdk::ShownBanner> banners;
    world.ads().shownBanners(banners);
    json list = json::array();
    for (const auto& b : banners) {
        list.push_back({{"id", b.id},
                        {"size", host::ads::toString(b.size)},
                        {"position", host::ads::toString(b.position)},
                        {"rect", rectJson(host::ads::bannerRect(b.size, b.position, w, h, world.input().dpi()))}});
    }
    out["banners"] = std::move(list);
    return out;
}

}  // namespace

// Changes values in place and calls itself for nested arrays and objects. Integers, strings,
// booleans and nulls stay as they are.
void tidyNumbers(nlohmann::json& j) {
    if (j.is_number_float()) {
        const double v = j.get<double>();
        // JSON has no infinity: written as 0 or null, a bar of infinite width would read as empty.
        if (std::isnan(v)) {
            // Without this branch NaN would fail the tests below, stay a float and be dumped as
            // null.
            j = "nan";
            return;
        }
        if (std::isinf(v)) {
            j = v > 0 ? "inf" : "-inf";
            return;
        }
        // The limit lies below 2^53, up to which a double holds every whole number exactly, so the
        // cast loses nothing. 12.0 becomes 12 and -0.0 becomes 0, while 12.5 and 1e16 stay
        // floating point.
        if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9.0e15) j = static_cast<std::int64_t>(v);
        return;
    }
    if (j.is_structured()) {
        // Iterating over a JSON object yields its values, so member names are not touched.
        for (auto& item : j) tidyNumbers(item);
    }
}

nlohmann::json stateDocument(const host::World& world, const std::function<bool()>& stopped) {
    const host::SaveContext save{world.types(), world.resourcesIfSet()};
    json doc = json::object();
    doc["schema"] = kStateDocumentSchema;
    doc["scene"] = world.activeSceneName();
    doc["frame"] = world.time().frameCount();
    doc["time"] = gameTime(world.time().timeAsDouble());
    doc["timeScale"] = host::plainNumber(world.time().timeScale());
    doc["screen"] = {{"width", world.screen().width}, {"height", world.screen().height}};
    doc["dpi"] = host::plainNumber(world.input().dpi());
    json objects = json::array();
    Placements placements;
    // Counts every object visited, dead ones included. `stopped` is first asked at the 1024th and
    // then at each further 1024th, so a scene of 1000 objects is finished without asking.
    std::size_t done = 0;
    for (const host::GameObject* o : world.objects()) {
        // A large scene takes a while: a stop asked for meanwhile is not kept waiting.
        if (++done % 1024 == 0 && stopped && stopped()) return nullptr;
        if (o->isAlive()) objects.push_back(objectJson(world, *o, save, placements));
    }
    doc["objects"] = std::move(objects);
    doc["gui"] = drawListJson(world.gui(), world.resourcesIfSet());
    doc["prefs"] = prefsJson(world.prefs());
    json floats = json::object();
    for (const auto& [name, value] : world.globals().floats()) floats[name] = host::plainNumber(value);
    json ints = json::object();
    for (const auto& [name, value] : world.globals().ints()) ints[name] = value;
    // Kept in two members, so a float and an int global of the same name do not overwrite each
    // other.
    doc["globals"] = {{"floats", std::move(floats)}, {"ints", std::move(ints)}};
    doc["keyboard"] = keyboardJson(world);
    doc["ads"] = adsJson(world);
    const host::HttpClient* http = world.httpIfCreated();
    // Reads the client only if there is one already: a snapshot should not bring one into being
    // just to report 0.
    doc["requestsInFlight"] = http != nullptr ? http->pendingCount() : 0;
    // Has to come last, so that it also reaches the numbers written by the components' own
    // getters.
    tidyNumbers(doc);
    return doc;
}
