/*
 * Draws a texture that turns with game time while the indicator is on. start() measures the
 * texture and swaps it for the density's version, Show() and Hide() only set state, and onGui()
 * rebuilds the matrix from that state in each drawn pass.
 */
#include "region/LoadingIndicator.h"

#include "platform/core/World.h"
#include "platform/gui/Gui.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"
#include "region/ScreenCtrl.h"

void LoadingIndicator::describe(host::TypeBuilder<LoadingIndicator>& t) {
    // Show is overloaded, so the cast selects the version without arguments.
    t.field("on", &LoadingIndicator::on)
        .field("speedFactor", &LoadingIndicator::speedFactor)
        .field("loadingIndicatorTex", &LoadingIndicator::loadingIndicatorTex)
        .operation("Show", static_cast<void (LoadingIndicator::*)()>(&LoadingIndicator::Show))
        .operation("Hide", &LoadingIndicator::Hide);
}

void LoadingIndicator::start() {
    if (!loadingIndicatorTex) {
        log().warning("LoadingIndicator: no loadingIndicatorTex is set; nothing is drawn");
        return;
    }
    // Measured before the swap below, so the size stays that of the scene's texture whatever the
    // density's version measures.
    texRect.width = static_cast<float>(loadingIndicatorTex->width());
    texRect.height = static_cast<float>(loadingIndicatorTex->height());
    ScreenCtrl* sc = screen_.get(world());
    if (sc == nullptr) {
        loadingIndicatorTex.reset();  // no density folder to take it from
        return;
    }
    loadingIndicatorTex = resources().loadTexture(sc->ResourcePath() + loadingIndicatorTex->name());
}

void LoadingIndicator::onGui() {
    if (!on) return;
    ScreenCtrl* sc = screen_.get(world());
    if (sc == nullptr) return;

    // The angle follows the clock, so it stands still while the time scale is 0.
    const float angle = time().time() * speedFactor;
    quat = host::eulerToQuat(host::Vec3(0.0f, 0.0f, angle));

    const host::Screen& s = world().screen();
    const host::Vec3 halfScreen(static_cast<float>(s.width) * 0.5f, static_cast<float>(s.height) * 0.5f, 0.0f);
    // The offset is in unscaled units: at a scale factor of 2, (38, 31) moves the centre by (76,
    // 62).
    const host::Vec3 p = (sc->matrixCenter - halfScreen) + host::Vec3(offset.x, offset.y, 0.0f) * sc->ScaleFactor();
    matrix = host::trs(p, quat, host::Vec3(1.0f));

    host::Gui& gui = world().gui();
    gui.setMatrix(matrix);
    gui.drawTexture(sc->ScaledRectCenter(texRect), loadingIndicatorTex);
}

// Resets the offset, so a position from an earlier Show(pos) does not carry over.
void LoadingIndicator::Show() {
    offset = host::Vec2(0.0f, 0.0f);
    on = true;
}

void LoadingIndicator::Show(host::Vec2 pos) {
    offset = pos;
    on = true;
}

void LoadingIndicator::Hide() { on = false; }
