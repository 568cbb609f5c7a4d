// Map effects change a material pass while the game runs: a texture-coordinate effect (TCEffect)
// computes the pass's texture matrix at each update of its material, any other effect changes a
// copy of the pass's colours whenever the material records its state. Effects are made by type
// name through the material manager's factory registry and are owned by their pass.
#pragma once

#include "System/IClonable.h"
#include "System/TString.h"

class TiXmlNode;

namespace Math
{
struct Mat4;
}

namespace New3D
{

struct MaterialShadingData;

class IMapEffect : public System::IClonable
{
public:
    IMapEffect* Clone() const override = 0;
    ~IMapEffect() override = default;
    // Sets the parameters from an XML element; false when the effect has no XML form.
    virtual bool InitFrom(TiXmlNode* node);
    // Sets the parameters from a parameter text; false when the effect has no text form.
    virtual bool InitFrom(const System::TString& text);
    // Advances by the elapsed time in milliseconds.
    virtual void Update(float dtMs);
    // The type name under which the effect's factory is registered.
    virtual const char* GetTypeName() const = 0;
    // Changes a copy of a pass's shading words.
    virtual void ApplyTo(MaterialShadingData& data);
};

class TCEffect : public IMapEffect
{
public:
    // Writes the effect's result for the source texture matrix into destination.
    virtual void ApplyToMatrix(const Math::Mat4& source, Math::Mat4& destination) = 0;
};

} // namespace New3D
