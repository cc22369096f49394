#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"
#include "platform/gui/GuiStyle.h"

namespace host {
class World;

/// A style in scene data: the same object as a style file.
template <>
struct FieldCodec<GuiStyle> {
    static bool read(const nlohmann::json& j, GuiStyle& out, LoadContext&, std::string& error);
    static void write(const GuiStyle& style, const SaveContext&, nlohmann::json& out);
    static constexpr const char* typeName = "style";
};
}  // namespace host

/// Carries one GUI style.
class SingleGUIStyle : public host::Component {
public:
    host::GuiStyle style;

    /// The style file at `path` (plus ".json") as a SingleGUIStyle. Loaded styles live on
    /// inactive holder objects that survive scene loads, one per path, so a second load gives the
    /// same component. Empty when there is no such file or it is not a style (with a warning).
    static host::Ref<SingleGUIStyle> load(host::World& world, std::string_view path);

    static void describe(host::TypeBuilder<SingleGUIStyle>& t) { t.field("style", &SingleGUIStyle::style); }
};
