// The "scroll" texture-coordinate effect: moves the texture by a speed per second, the offset
// wrapping within 0..1.
#pragma once

#include "Math/Vec2.h"
#include "New3D/IMapEffect.h"

namespace New3D
{

class Scroll : public TCEffect
{
public:
    static IMapEffect* Create() { return new Scroll; }

    Scroll* Clone() const override { return new Scroll(*this); }
    // "(x,y)": the speed; a part that does not match keeps its component. The offset restarts at 0.
    bool InitFrom(const System::TString& text) override;
    using TCEffect::InitFrom;
    void Update(float dtMs) override;
    const char* GetTypeName() const override { return "scroll"; }
    // The destination's position row becomes the source's plus the offset.
    void ApplyToMatrix(const Math::Mat4& source, Math::Mat4& destination) override;

    Math::Vec2 offset;
    Math::Vec2 speed;
};

} // namespace New3D
