/*
 * Turns a transform toward detected coordinates. start launches a task that checks the detector
 * once per frame until it is done, then hands its coordinates to PlaceAt, which sets the target
 * angles and remembers the coordinates. Without smoothing PlaceAt also turns the transform; with
 * smoothing that is left to update, one step per frame. The remembered coordinates let update tell
 * a changed position from one already placed.
 */
#include "region/PlaceLocatorOnGlobe.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "region/CountryDetection.h"

namespace {
/// Squared distance of the present angles from the target below which easing stops.
constexpr float kSettledSquared = 10.0f;
}  // namespace

void PlaceLocatorOnGlobe::describe(host::TypeBuilder<PlaceLocatorOnGlobe>& t) {
    t.field("countryDetection", &PlaceLocatorOnGlobe::countryDetection)
        .field("updateAutomatically", &PlaceLocatorOnGlobe::updateAutomatically)
        .field("smoothMovement", &PlaceLocatorOnGlobe::smoothMovement);
}

void PlaceLocatorOnGlobe::start() { startTask(PlaceWhenLocated()); }

host::Task PlaceLocatorOnGlobe::PlaceWhenLocated() {
    // Easing starts from the pose the locator already has, not from zero angles.
    currentEulerAngles = transform().localEulerAngles();
    while (countryDetection && !countryDetection->done) co_await host::WaitForNextFrame{};
    CountryDetection* detector = countryDetection.get();
    // The wait also ends when the reference is empty, so null has to be handled here.
    if (detector == nullptr) {
        log().warning("PlaceLocatorOnGlobe: countryDetection is not set; the locator is not placed");
        co_return;
    }
    log().info("PlaceLocator: Country Detected, Rotating Locator!");
    if (detector->lat != 0.0f && detector->lng != 0.0f) PlaceAt(detector->lng, detector->lat);
}

void PlaceLocatorOnGlobe::PlaceAt(float lng, float lat) {
    // Both signs flip: latitude 52 and longitude 13 give the target (-52, -13, 0).
    targetEulerAngles = host::Vec3(-lat, -lng, 0.0f);
    if (!smoothMovement) {
        transform().setLocalEulerAngles(targetEulerAngles);
        lookAtParent();
    }
    savedLng = lng;
    savedLat = lat;
}

void PlaceLocatorOnGlobe::update() {
    const CountryDetection* detector = countryDetection.get();
    if (updateAutomatically && detector != nullptr && (detector->lat != savedLat || detector->lng != savedLng)) {
        PlaceAt(detector->lng, detector->lat);
    }
    if (!smoothMovement) return;

    // The present angles come back in [0, 360) while the target keeps its signs.
    const host::Vec3 d = transform().localEulerAngles() - targetEulerAngles;
    if (d.x * d.x + d.y * d.y + d.z * d.z <= kSettledSquared) return;
    // The step is a share of what remains: a smoothed frame time of 0.02 s gives t = 0.04, so 4%
    // of the gap closes.
    const float t = 2.0f * time().smoothDeltaTime();
    currentEulerAngles = host::Vec3(host::lerpClamped(currentEulerAngles.x, targetEulerAngles.x, t),
                                    host::lerpClamped(currentEulerAngles.y, targetEulerAngles.y, t), 0.0f);
    transform().setLocalEulerAngles(currentEulerAngles);
    lookAtParent();
}

void PlaceLocatorOnGlobe::lookAtParent() {
    if (const host::Transform* parent = transform().parent()) transform().lookAt(*parent, host::kUp);
}
