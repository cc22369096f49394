/*
 * Runs an immediate-mode GUI by turning queued input into a list of passes and letting the same
 * control calls run once per pass. Controls get their ids by call order, so pointer and keyboard
 * state carried between passes fits only if each pass makes the same calls in the same order.
 * beginPass resets the per-pass state, controls compare their id with the hot and focused ids, and
 * endPass drops a focus that no control took up. Drawing is recorded only in the repaint pass,
 * while automatic layout measures in the layout pass and replays its rectangles afterwards.
 */
#include "platform/gui/Gui.h"

#include <utility>

#include "platform/gui/TouchScreenKeyboard.h"
#include "platform/resources/Texture2D.h"
#include "platform/text/Utf8.h"

namespace host {

namespace {

// Stands in where a command or a layout group has no style of its own; it is a long-lived object
// because styles are passed by reference.
const GuiStyle kNoStyle{};

/// A character a one-line field accepts: printable, not a surrogate, in range.
bool typeable(char32_t cp) { return cp >= 0x20 && cp != 0x7F && !(cp >= 0xD800 && cp <= 0xDFFF) && cp <= 0x10FFFF; }

}  // namespace

Gui::Gui() = default;
Gui::~Gui() = default;

// ---------------------------------------------------------------------------------------------
// Input

void Gui::queueMouseDown(Vec2 position) { queueEvent(GuiEvent{GuiEventType::MouseDown, position, KeyCode::None, 0}); }

void Gui::queueMouseUp(Vec2 position) { queueEvent(GuiEvent{GuiEventType::MouseUp, position, KeyCode::None, 0}); }

void Gui::queueClick(Vec2 position) {
    queueMouseDown(position);
    queueMouseUp(position);
}

void Gui::queueKey(KeyCode key, char32_t character) {
    queueEvent(GuiEvent{GuiEventType::KeyDown, Vec2(0.0f), key, character});
}

void Gui::queueText(std::string_view text) {
    // Strict decoding: an overlong form or a surrogate types U+FFFD, never the character it imitates.
    for (std::size_t i = 0; i < text.size();) {
        const utf8::Decoded d = utf8::decode(text, i);
        queueKey(KeyCode::None, d.codePoint);
        i += d.length;
    }
}

// ---------------------------------------------------------------------------------------------
// Frame protocol

void Gui::beginFrame() {
    // One queued click gives four passes: Layout, MouseDown, MouseUp, Repaint. The queue is
    // emptied here, so events queued while the passes run wait for the next frame.
    frameEvents_.clear();
    frameEvents_.push_back(GuiEvent{GuiEventType::Layout, {}, KeyCode::None, 0});
    for (const GuiEvent& e : queued_) frameEvents_.push_back(e);
    queued_.clear();
    frameEvents_.push_back(GuiEvent{GuiEventType::Repaint, {}, KeyCode::None, 0});
}

// The names_ vector is not cleared: nameCount_ marks how many entries are live, so the strings
// keep their storage. A pending focus request also survives, since its control may first appear in
// a later pass.
void Gui::resetPassState() {
    setMatrix(Mat4(1.0f));
    nextControlId_ = 0;
    nameCount_ = 0;
    nextName_.clear();
    focusDrawn_ = false;
    focusedTextFieldDrawn_ = false;
}

// The index must be below passCount(); it is not checked here.
void Gui::beginPass(std::size_t index) {
    current_ = frameEvents_[index];
    resetPassState();
    layout_.beginPass(current_.type == GuiEventType::Layout);
    if (current_.type == GuiEventType::MouseDown) hotControl_ = 0;  // a new press starts afresh
    // Only a repaint rewinds the list, so during the other passes drawList() still shows the
    // previous repaint.
    if (current_.type == GuiEventType::Repaint) drawCount_ = 0;
}

void Gui::endPass() {
    layout_.endPass(screenSize_);
    // Commands are overwritten in place, so a steady frame reuses their text buffers.
    if (current_.type == GuiEventType::Repaint) drawList_.resize(drawCount_);
    // Released only after every control has had the chance to compare its id with the hot one in
    // this pass.
    if (current_.type == GuiEventType::MouseUp) hotControl_ = 0;
    // A focused control that is no longer drawn loses the focus, so its id cannot pass it on.
    if (!focusDrawn_) keyboardControl_ = 0;
    textFieldFocused_ = keyboardControl_ != 0 && focusedTextFieldDrawn_;
}

// The default event is a Layout event, so between frames no key is reported, no click completes
// and emit records nothing.
void Gui::endFrame() { current_ = GuiEvent{}; }

void Gui::emptyFrame() {
    // The passes of a steady frame are a layout and a repaint: those stay listed as they were.
    if (!queued_.empty() || frameEvents_.size() != 2) {
        // Gives the same result as running the passes: a press clears the hot control at the start
        // of its pass, a release at the end, and no control is there to claim it.
        for (const GuiEvent& e : queued_) {
            if (e.type == GuiEventType::MouseDown || e.type == GuiEventType::MouseUp) hotControl_ = 0;
        }
        beginFrame();
    }
    resetPassState();
    layout_.clear();
    drawCount_ = 0;
    drawList_.clear();
    keyboardControl_ = 0;
    textFieldFocused_ = false;
    current_ = GuiEvent{};
}

// The inverse is only marked stale; localPointer computes it on demand, so passes that never test
// the pointer do not pay for it.
void Gui::setMatrix(const Mat4& m) {
    matrix_ = m;
    inverseDirty_ = true;
}

// ---------------------------------------------------------------------------------------------
// Identity and behaviour

int Gui::takeControlId() {
    // Ids start at 1, which leaves 0 free to mean no control.
    const int id = ++nextControlId_;
    // The name is used up by the first control that takes an id. Labels and boxes take none, so a
    // name set before them passes on to the next interactive control.
    if (!nextName_.empty()) {
        if (nameCount_ == names_.size()) names_.emplace_back();
        NamedControl& named = names_[nameCount_++];
        named.name.assign(nextName_);
        named.id = id;
        if (pendingFocus_ == nextName_) {
            keyboardControl_ = id;
            pendingFocus_.clear();
        }
        nextName_.clear();
    }
    // Must follow the pending focus step above, or a control focused just now would not count as
    // drawn and endPass would take the focus away again.
    if (id == keyboardControl_) focusDrawn_ = true;
    return id;
}

void Gui::setNextControlName(std::string_view name) { nextName_.assign(name); }

void Gui::focusControl(std::string_view name) {
    if (name.empty()) {
        keyboardControl_ = 0;
        pendingFocus_.clear();
        return;
    }
    // Finds only controls that have already taken their id since the last reset; the first of
    // several equal names wins.
    for (std::size_t i = 0; i < nameCount_; ++i) {
        if (names_[i].name == name) {
            keyboardControl_ = names_[i].id;
            // The control has already gone through takeControlId, so it cannot mark itself as
            // drawn any more in this pass.
            focusDrawn_ = true;
            pendingFocus_.clear();
            return;
        }
    }
    // The current focus stays where it is until a control of this name takes its id.
    pendingFocus_.assign(name);
}

// The view points into names_, so copy it if it must outlive the pass. Early in a pass the result
// is empty until the focused control has been reached.
std::string_view Gui::focusedControlName() const {
    if (keyboardControl_ == 0) return {};
    for (std::size_t i = 0; i < nameCount_; ++i) {
        if (names_[i].id == keyboardControl_) return names_[i].name;
    }
    return {};
}

// Under a matrix that scales by 2, a pointer at (200, 100) tests as (100, 50), so rectangles are
// compared in the units the caller drew them in.
Vec2 Gui::localPointer() const {
    if (inverseDirty_) {
        inverse_ = affineInverse(matrix_);
        inverseDirty_ = false;
    }
    const Vec3 p = transformPoint(inverse_, Vec3(current_.mousePosition, 0.0f));
    return {p.x, p.y};
}

bool Gui::pointerOver(const Rect& rect) const { return rect.contains(localPointer()); }

bool Gui::clicked(int id, const Rect& rect) {
    switch (current_.type) {
        case GuiEventType::MouseDown:
            // The first control to test the press keeps it, so where clickable rectangles overlap
            // the one called earlier wins. The id is held until the release pass, where the
            // pointer must be over the same control again.
            if (hotControl_ == 0 && pointerOver(rect)) hotControl_ = id;
            return false;
        case GuiEventType::MouseUp: return hotControl_ == id && pointerOver(rect);
        default: return false;
    }
}

// Returns null outside the repaint pass, so callers must test the result before setting extra
// fields. The pointer refers into drawList_ and may dangle after the next emit, which can grow the
// vector.
DrawCommand* Gui::emit(DrawKind kind, const Rect& rect, std::string_view text, const GuiStyle& style) {
    if (current_.type != GuiEventType::Repaint) return nullptr;
    if (drawCount_ == drawList_.size()) drawList_.emplace_back();
    DrawCommand& cmd = drawList_[drawCount_++];
    // The slot may hold a command from an earlier frame, so each field is overwritten, including
    // the texture and the state flag.
    cmd.kind = kind;
    cmd.rect = rect;
    cmd.matrix = matrix_;
    cmd.texture.reset();
    cmd.text.assign(text);
    cmd.style = style;
    cmd.on = false;
    return &cmd;
}

// ---------------------------------------------------------------------------------------------
// Controls

void Gui::label(const Rect& rect, std::string_view text) { label(rect, text, skin_.label()); }

void Gui::label(const Rect& rect, std::string_view text, const GuiStyle& style) {
    emit(DrawKind::Label, rect, text, style);
}

void Gui::box(const Rect& rect, std::string_view text) { emit(DrawKind::Box, rect, text, skin_.box()); }

bool Gui::toggle(const Rect& rect, bool value, std::string_view text) {
    const int id = takeControlId();
    // The flip happens in the release pass, and the repaint shows it only if the caller passes the
    // returned value back in.
    if (clicked(id, rect)) value = !value;
    if (DrawCommand* cmd = emit(DrawKind::Toggle, rect, text, skin_.toggle())) cmd->on = value;
    return value;
}

std::string Gui::textField(const Rect& rect, std::string_view text) { return textField(rect, text, skin_.textField()); }

std::string Gui::textField(const Rect& rect, std::string_view text, const GuiStyle& style) {
    const int id = takeControlId();
    std::string result(text);
    if (current_.type == GuiEventType::MouseDown && pointerOver(rect)) {
        // The player's tap on a field takes the typing from whatever had it.
        if (keyboardControl_ != id) {
            // Runs only when the focus changes: tapping the field that already has it keeps its
            // claim number and leaves the keyboard open. Focus given by name raises no claim.
            closeKeyboard();
            textFieldClaim_ = ++typingClaims_;
        }
        keyboardControl_ = id;
        focusDrawn_ = true;
    } else if (current_.type == GuiEventType::KeyDown && keyboardControl_ == id) {
        if (current_.keyCode == KeyCode::Backspace) {
            utf8::popBack(result);
        } else if (typeable(current_.character)) {
            utf8::append(result, current_.character);
        }
    }
    // Checked after the pointer branch, so a field focused by this very press already counts.
    if (keyboardControl_ == id) focusedTextFieldDrawn_ = true;
    if (DrawCommand* cmd = emit(DrawKind::TextField, rect, result, style)) cmd->on = keyboardControl_ == id;
    return result;
}

bool Gui::button(const Rect& rect) {
    const int id = takeControlId();
    return clicked(id, rect);
}

bool Gui::button(const Rect& rect, std::string_view text) {
    const int id = takeControlId();
    const bool result = clicked(id, rect);
    emit(DrawKind::Button, rect, text, skin_.button());
    return result;
}

void Gui::drawTexture(const Rect& rect, const std::shared_ptr<const Texture2D>& texture) {
    if (!texture) return;
    if (DrawCommand* cmd = emit(DrawKind::Texture, rect, {}, kNoStyle)) cmd->texture = texture;
}

// ---------------------------------------------------------------------------------------------
// Automatic layout

void Gui::beginVertical(std::string_view styleName) {
    if (styleName.empty()) {
        // The group still takes part in layout, but no box command is emitted.
        layout_.beginVertical(kNoStyle);
        return;
    }
    beginVertical(skin_.style(styleName));
}

void Gui::beginVertical(const GuiStyle& style) {
    const Rect rect = layout_.beginVertical(style);
    // Emitted before the children, so the background lies beneath them in drawing order.
    emit(DrawKind::Box, rect, {}, style);
}

bool Gui::layoutButton(std::string_view text) {
    const GuiStyle& style = skin_.button();
    // In the layout pass the rectangle is still empty, but the button must run anyway to take its
    // id and keep the numbering equal across passes.
    return button(layout_.element(style.calcSize(text), style.margin), text);
}

void Gui::layoutBox(std::string_view text) {
    const GuiStyle& style = skin_.box();
    box(layout_.element(style.calcSize(text), style.margin), text);
}

void Gui::flexibleSpace() { layout_.flexibleSpace(); }

void Gui::endVertical() { layout_.endVertical(); }

TouchScreenKeyboard* Gui::keyboard() const {
    TouchScreenKeyboard* k = keyboard_.lock().get();  // the owner keeps it alive
    return k != nullptr && !k->closed() ? k : nullptr;
}

void Gui::setKeyboard(const std::shared_ptr<TouchScreenKeyboard>& keyboard) {
    // Setting the current keyboard again must not close it, hence the comparison.
    if (auto old = keyboard_.lock(); old && old != keyboard) old->close();
    keyboard_ = keyboard;
}

void Gui::closeKeyboard() {
    if (auto k = keyboard_.lock()) k->close();
    keyboard_.reset();
}

std::uint64_t Gui::claimTyping() {
    closeKeyboard();
    // Shares its counter with tapped text fields, so the larger number is the later claim: a field
    // tapped first holds 1, an input activated next gets 2 and textFieldClaim() stays at 1.
    return ++typingClaims_;
}

}  // namespace host
