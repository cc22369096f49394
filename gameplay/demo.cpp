/*
 * Draws a vertical box whose buttons go through fire() to the animator's triggers. Without an
 * animator the panel still draws, and the first press logs the only warning.
 */
#include "gameplay/demo.h"

#include "platform/core/World.h"
#include "platform/gui/Gui.h"
#include "platform/log/Log.h"

void demo::onGui() {
    host::Gui& gui = world().gui();
    gui.beginVertical(gui.skin().box());
    if (gui.layoutButton("movements")) fire("movements");
    if (gui.layoutButton("sports")) fire("sports");
    // The trigger name has no space, unlike the caption, so the two strings must stay separate.
    if (gui.layoutButton("martial arts")) fire("martialarts");
    gui.flexibleSpace();
    gui.layoutBox("This is just a tiny sample of the 2534 animations inside of this library.");
    gui.flexibleSpace();
    gui.endVertical();
}

void demo::fire(const char* trigger) {
    if (host::Animator* a = animator.get()) {
        a->setTrigger(trigger);
        return;
    }
    if (!warnedNoAnimator_) log().warning("demo: animator is not set; the trigger is not fired");
    warnedNoAnimator_ = true;
}
