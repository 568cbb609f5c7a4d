/*
 * Gives map effects do-nothing defaults: loading from an XML node fails, loading from a string
 * succeeds.
 */
#include "New3D/IMapEffect.h"

namespace New3D
{

bool IMapEffect::InitFrom(TiXmlNode*)
{
    return false;
}

bool IMapEffect::InitFrom(const System::TString&)
{
    return true;
}

void IMapEffect::Update(float) {}

void IMapEffect::ApplyTo(MaterialShadingData&) {}

} // namespace New3D
