#pragma once

#include <type_traits>
#include <vector>

#include "platform/LargeArrayAllocator.h"
#include "transport/tParticle.h"

namespace drovelin {

// A run's particles, stored contiguously; removing an entry destroys the particle. New entries
// made without a value are left uninitialised, so a pass can size the list and then construct
// its particles in parallel, each written once.
using tParticleList = std::vector<tParticle, platform::LargeArrayAllocator<tParticle>>;
static_assert(std::is_trivially_default_constructible_v<tParticle>,
              "sizing the list would otherwise write every new particle once more");

}  // namespace drovelin
