/*
 * Follows one loading session from its totals to its end: entities are counted and reported as
 * they load, and the finish is reported once no holder is left. The callbacks are plain functions,
 * so they leave their results in two variables of this file, which have to be cleared first.
 */
#include "CF/LoadingSession.h"
#include "System/TVector.h"

#include <gtest/gtest.h>

namespace
{

System::TVector<System::EntityId> loaded;
int finished = 0;

void OnEntityLoaded(System::EntityId entity, CF::LoadingSession*)
{
    loaded.push_back(entity);
}

void OnFinished(CF::LoadingSession* session)
{
    finished += session->GetNumEntitiesLoaded();
}

TEST(LoadingSessionTest, CountsAndCallsBackUntilTheLastHolderGoes)
{
    loaded.clear();
    finished = 0;
    CF::LoadingSessionHolder session(new CF::LoadingSession);
    CF::LoadingSessionHolder other(new CF::LoadingSession);
    EXPECT_NE(session->GetId(), 0u);
    EXPECT_NE(session->GetId(), other->GetId());
    session->SetEntityLoadedCallback(&OnEntityLoaded);
    session->SetLoadingFinishedCallback(&OnFinished);
    session->SetTotalEntities(2);
    session->IncTotalEntities(1);
    EXPECT_EQ(session->GetTotalEntities(), 3);

    CF::LoadingSessionHolder queued = session; // as a register request keeps it
    session->IncEntitiesLoaded(7);
    session->IncEntitiesLoaded(8);
    // Emptying this holder leaves queued in charge. OnFinished then adds the loaded count, 2, not
    // the total of 3.
    session = CF::LoadingSessionHolder();
    EXPECT_EQ(finished, 0);
    queued = CF::LoadingSessionHolder();
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(loaded, (System::TVector<System::EntityId>{7, 8}));

    // Without callbacks the counting still happens.
    other->IncEntitiesLoaded(1);
    EXPECT_EQ(other->GetNumEntitiesLoaded(), 1);
}

} // namespace
