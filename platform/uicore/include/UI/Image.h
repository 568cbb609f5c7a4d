// An image of the interface: a material of the renderer, held as one instance of it, drawn over a
// widget's rectangle and tinted by the widget's colour.
#pragma once

#include "New3D/DX8Material.h"
#include "System/ManagedPointer.h"

namespace UI
{

class Image
{
public:
    using Material = System::ManagedPointer<New3D::DX8Material>;

    Image() = default;
    explicit Image(const Material& material) : m_Material(material) {}

    const Material& GetMaterial() const { return m_Material; }
    // The material instance; 0 for an empty image.
    System::EntityId GetMaterialId() const { return m_Material.GetId(); }

private:
    Material m_Material;
};

} // namespace UI
