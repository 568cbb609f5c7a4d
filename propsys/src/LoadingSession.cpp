/*
 * Carries a load's dynamic id and its count of entities, calling back after each counted entity
 * and once more on destruction.
 */
#include "CF/LoadingSession.h"

#include "System/IDDispenser.h"

namespace CF
{

LoadingSession::LoadingSession() : m_Id(System::IDDispenser::Inst().GetDynamicId(0)) {}

LoadingSession::~LoadingSession()
{
    if (m_LoadingFinished)
        m_LoadingFinished(this);
}

void LoadingSession::IncEntitiesLoaded(System::EntityId entity)
{
    ++m_EntitiesLoaded;
    if (m_EntityLoaded)
        m_EntityLoaded(entity, this);
}

} // namespace CF
