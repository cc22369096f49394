#pragma once

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"

/// Button handlers that place the own object at fixed spots of the level.
class locator : public host::Component {
public:
    /// The seat.
    void Piso1Seat1();
    /// The place to sleep.
    void SleepP2();
    /// The place to cook.
    void Cook();

    static void describe(host::TypeBuilder<locator>& t) {
        t.operation("Piso1Seat1", &locator::Piso1Seat1)
            .operation("SleepP2", &locator::SleepP2)
            .operation("Cook", &locator::Cook);
    }
};
