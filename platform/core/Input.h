#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/KeyCode.h"

namespace host {

/// The touch-control input layer: named axes, keys that went down this frame, screen density.
class Input {
public:
    /// -1 to 1; 0 for an axis never set.
    float getAxis(std::string_view name) const;
    void setAxis(std::string_view name, float value);

    /// True only in the frame in which the key went down.
    bool getKeyDown(KeyCode key) const;
    bool anyKeyDown() const { return !down_.empty(); }
    /// The key goes down in the coming (or current) frame.
    void pressKey(KeyCode key);

    /// Dots per inch; 1 or less means unknown.
    float dpi() const { return dpi_; }
    void setDpi(float dpi) { dpi_ = dpi; }

    /// Called by the frame loop when a frame ends.
    void endFrame() { down_.clear(); }

private:
    std::map<std::string, float, std::less<>> axes_;
    std::vector<KeyCode> down_;
    float dpi_ = 96.0f;
};

}  // namespace host
