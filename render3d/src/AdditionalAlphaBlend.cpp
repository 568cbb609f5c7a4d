#include "New3D/AdditionalAlphaBlend.h"

namespace New3D
{

float GetAdditionalAlphaBlend()
{
    return 1.0f;
}

} // namespace New3D
