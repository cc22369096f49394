#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/DrawCommand.h"
#include "platform/gui/GuiLayout.h"
#include "platform/gui/GuiSkin.h"
#include "platform/gui/GuiStyle.h"
#include "platform/input/KeyCode.h"
#include "platform/math/Math.h"

namespace host {

class Texture2D;
class TouchScreenKeyboard;

enum class GuiEventType { Layout, Repaint, MouseDown, MouseUp, KeyDown };

/// One event of an immediate-mode GUI pass.
struct GuiEvent {
    GuiEventType type = GuiEventType::Layout;
    Vec2 mousePosition{0.0f};  // screen GUI units, origin top-left
    KeyCode keyCode = KeyCode::None;
    char32_t character = 0;  // typed character of a KeyDown, 0 when none
};

/// Immediate-mode GUI: per frame a layout pass, one pass per queued input event, a repaint pass.
/// Widgets are functions that answer in the pass of the event; the repaint pass records what
/// is drawn in a draw list.
class Gui {
public:
    Gui();
    ~Gui();
    Gui(const Gui&) = delete;
    Gui& operator=(const Gui&) = delete;

    // Input, delivered in the next frame's passes in the order queued.
    /// Queues an input event for the next frame's passes.
    void queueEvent(const GuiEvent& event) { queued_.push_back(event); }
    void queueMouseDown(Vec2 position);
    void queueMouseUp(Vec2 position);
    /// Pointer down and up at the same point, in the same frame.
    void queueClick(Vec2 position);
    /// A key press, optionally with the character it types.
    void queueKey(KeyCode key, char32_t character = 0);
    /// One character event per code point of the UTF-8 text.
    void queueText(std::string_view utf8);

    // Frame protocol, driven by the frame loop.
    void beginFrame();
    std::size_t passCount() const { return frameEvents_.size(); }
    void beginPass(std::size_t index);
    /// Resets what one GUI hook may leave behind (the matrix) before the next hook runs.
    void beginHook() { setMatrix(Mat4(1.0f)); }
    void endPass();
    void endFrame();
    /// A whole frame of passes in which no hook takes part, at the cost of its outcome only:
    /// the queued events are used up, nothing is drawn and no control keeps the focus.
    void emptyFrame();

    /// The event of the pass in progress.
    const GuiEvent& current() const { return current_; }
    /// Key code of the current event; KeyCode::None (0) for an event that is not a key press.
    KeyCode keyCode() const { return current_.type == GuiEventType::KeyDown ? current_.keyCode : KeyCode::None; }
    bool isLayoutPass() const { return current_.type == GuiEventType::Layout; }

    /// Transforms all drawing and pointer input of the controls that follow; identity at the
    /// start of every pass.
    const Mat4& matrix() const { return matrix_; }
    void setMatrix(const Mat4& m);

    GuiSkin& skin() { return skin_; }
    const GuiSkin& skin() const { return skin_; }

    /// The area automatic layout fills, in GUI units (1280 x 720 until set).
    Vec2 screenSize() const { return screenSize_; }
    void setScreenSize(Vec2 size) { screenSize_ = size; }

    // Controls.
    void label(const Rect& rect, std::string_view text);
    void label(const Rect& rect, std::string_view text, const GuiStyle& style);
    void box(const Rect& rect, std::string_view text);
    /// A check box with a caption; returns the value, flipped in the pass of a click on it.
    bool toggle(const Rect& rect, bool value, std::string_view text);
    /// A one-line text field: edits on key and character events while it has the keyboard
    /// focus (a pointer-down on it gives it the focus); returns the edited text.
    std::string textField(const Rect& rect, std::string_view text);
    std::string textField(const Rect& rect, std::string_view text, const GuiStyle& style);
    /// An invisible tap area: no content, no style, nothing drawn. True in the pass of a click.
    bool button(const Rect& rect);
    /// A button with a caption; true in the pass of the pointer-up that completes a click on it.
    bool button(const Rect& rect, std::string_view text);
    /// The texture stretched into the rectangle; an empty texture draws nothing.
    void drawTexture(const Rect& rect, const std::shared_ptr<const Texture2D>& texture);

    /// Names the next control that can take input (button, toggle, text field).
    void setNextControlName(std::string_view name);
    /// Gives the keyboard focus to the control of that name (now, or when it is next drawn).
    void focusControl(std::string_view name);
    /// Name of the control with the keyboard focus, "" when none or unnamed.
    std::string_view focusedControlName() const;
    /// Id of the control with the keyboard focus, 0 when none.
    int keyboardControl() const { return keyboardControl_; }

    // Automatic layout.
    /// A vertical group drawn with the skin's style of that name ("" draws no background).
    void beginVertical(std::string_view styleName = {});
    /// The same with a style at hand (no lookup by name), its background drawn.
    void beginVertical(const GuiStyle& style);
    bool layoutButton(std::string_view text);
    void layoutBox(std::string_view text);
    void flexibleSpace();
    void endVertical();
    bool layoutMismatched() const { return layout_.mismatched(); }

    /// What the last repaint pass drew, in drawing order.
    const std::vector<DrawCommand>& drawList() const { return drawList_; }

    /// The on-screen keyboard opened last (see TouchScreenKeyboard::open) while its owner holds
    /// it and it was not closed, or nullptr.
    TouchScreenKeyboard* keyboard() const;
    /// Makes the keyboard the current one; an open one it replaces is closed.
    void setKeyboard(const std::shared_ptr<TouchScreenKeyboard>& keyboard);
    /// Closes the current keyboard, if any (typing went elsewhere, or the scene changed).
    void closeKeyboard();

    // Where typing goes when several could take it: the last to claim it.
    /// A retained input field that activates claims the typing: the keyboard closes, and the
    /// number returned orders the claim against those of GUI text fields.
    std::uint64_t claimTyping();
    /// The claim of the last GUI text field the player focused with the pointer (0: none).
    std::uint64_t textFieldClaim() const { return textFieldClaim_; }
    /// Whether the control with the keyboard focus in the last pass was a text field.
    bool textFieldFocused() const { return textFieldFocused_; }
    /// Whether the device has an on-screen keyboard (true, as on a phone, until set); without
    /// one, typing reaches the GUI as key events only.
    bool touchScreenKeyboardSupported() const { return keyboardSupported_; }
    void setTouchScreenKeyboardSupported(bool supported) { keyboardSupported_ = supported; }

private:
    /// What every pass starts from: no matrix, no control ids or names, no focus drawn yet.
    void resetPassState();
    struct NamedControl {
        std::string name;
        int id = 0;
    };

    int takeControlId();
    /// Pointer position mapped through the inverse of the current matrix.
    Vec2 localPointer() const;
    bool pointerOver(const Rect& rect) const;
    /// Pointer-down claims the control; true on the pointer-up over the control that claimed it.
    bool clicked(int id, const Rect& rect);
    DrawCommand* emit(DrawKind kind, const Rect& rect, std::string_view text, const GuiStyle& style);

    std::vector<GuiEvent> queued_;
    std::vector<GuiEvent> frameEvents_;
    GuiEvent current_;

    Mat4 matrix_{1.0f};
    mutable Mat4 inverse_{1.0f};
    mutable bool inverseDirty_ = false;
    GuiSkin skin_;
    Vec2 screenSize_{1280.0f, 720.0f};
    GuiLayout layout_;

    int nextControlId_ = 0;
    int hotControl_ = 0;       // took the pointer-down
    int keyboardControl_ = 0;  // has the keyboard focus
    bool focusDrawn_ = false;  // the focused control took part in this pass
    std::vector<NamedControl> names_;
    std::size_t nameCount_ = 0;
    std::string nextName_;
    std::string pendingFocus_;

    std::vector<DrawCommand> drawList_;
    std::size_t drawCount_ = 0;

    std::weak_ptr<TouchScreenKeyboard> keyboard_;
    bool keyboardSupported_ = true;
    std::uint64_t typingClaims_ = 0;
    std::uint64_t textFieldClaim_ = 0;
    bool textFieldFocused_ = false;
    bool focusedTextFieldDrawn_ = false;  // in the pass in progress
};

}  // namespace host
