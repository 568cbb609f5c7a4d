// An element that a display list sorts by material and draws through a callback.
#pragma once

#include "System/EntityId.h"

namespace New3D
{

class IDisplayListElement
{
public:
    // Forgets what was recorded since the last reset.
    virtual void Reset() = 0;
    // The material id used for sorting; 0 means the default material.
    virtual System::EntityId GetMaterial() const = 0;
    virtual float GetDepth() const { return 0.0f; }
    virtual ~IDisplayListElement() = default;
};

} // namespace New3D
