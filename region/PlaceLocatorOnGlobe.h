#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Task.h"
#include "platform/core/TypeRegistry.h"
#include "platform/math/Math.h"

class CountryDetection;

/// Turns a locator that sits on a globe toward the detected coordinates, at once or eased over
/// frames, once the first locate is done and, when asked to, after every change.
class PlaceLocatorOnGlobe : public host::Component {
public:
    /// Source of done, lng and lat.
    host::Ref<CountryDetection> countryDetection;
    /// Follow changes of the detector's coordinates in every frame.
    bool updateAutomatically = false;
    /// Ease toward the target angles instead of setting them at once.
    bool smoothMovement = false;
    float savedLng = 0.0f;
    float savedLat = 0.0f;
    /// Euler angles of the last placement.
    host::Vec3 targetEulerAngles{0.0f};
    /// The eased angles while smoothMovement is on.
    host::Vec3 currentEulerAngles{0.0f};

    /// Starts the task that waits for the detector's locate and then places the locator.
    void start() override;
    void update() override;

    /// Sets the target for the coordinates and, without easing, the angles.
    void PlaceAt(float lng, float lat);

    static void describe(host::TypeBuilder<PlaceLocatorOnGlobe>& t);

private:
    host::Task PlaceWhenLocated();
    void lookAtParent();
};
