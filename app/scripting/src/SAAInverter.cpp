/*
 * Passes when at least one of its own activators fails its check, and does not pass when all of
 * them pass or there are none.
 */
#include "Vorn/SAAInverter.h"

namespace Vorn
{

CF_IMPLEMENT_CLASS(SAAInverter, "SAAInverter", 1)

void SAAInverter::Describe(CF::ClassBuilder<SAAInverter>&)
{
    RegisterContainerChangedMessage(*m_EventTable);
}

bool SAAInverter::IsActive()
{
    PieceList guards;
    GetActivators(guards);
    for (Piece* guard : guards)
    {
        if (IsOfClass(guard, SAActivator::StaticClassId) && !static_cast<SAActivator*>(guard)->Check())
            return true;
    }
    return false;
}

} // namespace Vorn
