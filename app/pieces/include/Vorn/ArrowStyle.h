// The look of the arrow an editor draws for a piece's direction (a light's, the level's gravity): the
// properties the pieces that draw one share, registered in one order.
#pragma once

#include "CF/MetaData.h"
#include "CF/ReflectedClass.h"
#include "Math/Color.h"
#include "New3D/DX8Material.h"
#include "System/ManagedPointer.h"

namespace Vorn
{

// Holds the arrow's values for a class to inherit, and DescribeArrow publishes them as properties
// on that class's builder. The accessors it registers are ArrowStyle's own, so the class X has to
// derive from ArrowStyle for them to reach its values. The setters store what they are given: the
// ranges are attached to the properties as metadata and are not enforced here.
class ArrowStyle
{
public:
    using ArrowMaterialHandle = System::ManagedPointer<New3D::DX8Material>;

    const float& GetArrowEndSize() const { return m_ArrowEndSize; }
    void SetArrowEndSize(const float& size) { m_ArrowEndSize = size; }
    const float& GetArrowGurth() const { return m_ArrowGurth; }
    void SetArrowGurth(const float& gurth) { m_ArrowGurth = gurth; }
    const float& GetArrowVInc() const { return m_ArrowVInc; }
    void SetArrowVInc(const float& increment) { m_ArrowVInc = increment; }
    const float& GetArrowChronometerScale() const { return m_ArrowChronometerScale; }
    void SetArrowChronometerScale(const float& scale) { m_ArrowChronometerScale = scale; }
    const Math::Color& GetArrowColor() const { return m_ArrowColor; }
    void SetArrowColor(const Math::Color& color) { m_ArrowColor = color; }
    const ArrowMaterialHandle& GetArrowMaterial() const { return m_ArrowMaterial; }
    void SetArrowMaterial(const ArrowMaterialHandle& material) { m_ArrowMaterial = material; }

    // The six properties, in this order, on the class X that draws the arrow.
    template <typename X> static void DescribeArrow(CF::ClassBuilder<X>& c)
    {
        using A = ArrowStyle;
        // The defaults given here repeat the member initialisers below. Change both together, or a
        // freshly constructed arrow will differ from the default its property declares.
        c.template Property<CF::PRT_Float>("ArrowEndSize", &A::GetArrowEndSize, &A::SetArrowEndSize, 2.0f)
            .template AddMeta<CF::MetaMinMaxFloat>(0.0f, 100.0f);
        c.template Property<CF::PRT_Float>("ArrowGurth", &A::GetArrowGurth, &A::SetArrowGurth, 1.25f)
            .template AddMeta<CF::MetaMinMaxFloat>(0.0f, 10.0f);
        c.template Property<CF::PRT_Float>("ArrowVInc", &A::GetArrowVInc, &A::SetArrowVInc, 0.1f)
            .template AddMeta<CF::MetaMinMaxFloat>(0.0f, 10.0f);
        c.template Property<CF::PRT_Float>("ArrowChronometerScale", &A::GetArrowChronometerScale,
                                           &A::SetArrowChronometerScale, 0.001f)
            .template AddMeta<CF::MetaMinMaxFloat>(0.0f, 1.0f);
        c.template Property<CF::PRT_Color>("ArrowColor", &A::GetArrowColor, &A::SetArrowColor,
                                           Math::Color(0.8f, 0, 0, 1));
        // Registered without a default value, unlike the five above; the metadata names the
        // resource class the pointer refers to.
        c.template Property<CF::PRT_ManagedPtr>("ArrowMaterial", &A::GetArrowMaterial, &A::SetArrowMaterial)
            .template AddMeta<CF::MetaSubType>(New3D::DX8Material::ResourceClassId);
    }

protected:
    // Protected and not virtual: a piece cannot be deleted through a pointer to ArrowStyle, so the
    // base needs no virtual table.
    ~ArrowStyle() = default;

private:
    // Starts without a material until one is set.
    ArrowMaterialHandle m_ArrowMaterial;
    float m_ArrowEndSize = 2.0f;
    float m_ArrowGurth = 1.25f;
    float m_ArrowVInc = 0.1f;
    float m_ArrowChronometerScale = 0.001f;
    Math::Color m_ArrowColor{0.8f, 0.0f, 0.0f, 1.0f};
};

} // namespace Vorn
