#pragma once

namespace host {
class TypeRegistry;
}

/// Registers the ad manager, the ad triggers and the ad-break router by their class names.
void registerAdsComponents(host::TypeRegistry& registry);
