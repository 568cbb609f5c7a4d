/*
 * Hands out shared opaque colours by reference; each is built on the first call and lives until
 * exit.
 */
#include "Vorn/SharedConstants.h"

namespace Vorn
{

const Math::Color& GetBlackColor()
{
    static const Math::Color black(0.0f, 0.0f, 0.0f, 1.0f);
    return black;
}

const Math::Color& GetGreyColor()
{
    static const Math::Color grey(0.5f, 0.5f, 0.5f, 1.0f);
    return grey;
}

} // namespace Vorn
