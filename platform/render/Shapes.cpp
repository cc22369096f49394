/*
 * Ties each concrete shape component to the name a TypeRegistry knows it by.
 */
#include "platform/render/Shapes.h"

namespace host {

void registerShapeComponents(TypeRegistry& registry) {
    registry.add<BoxShape>("BoxShape");
    registry.add<SphereShape>("SphereShape");
    registry.add<CapsuleShape>("CapsuleShape");
    registry.add<QuadShape>("QuadShape");
}

}  // namespace host
