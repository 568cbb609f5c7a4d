/*
 * Counts its own triggers and passes them on to its targets while SACounter::InWindow accepts the
 * count, given the game's number of Vorns and NumTriggers.
 */
#include "Vorn/SAVornCounter.h"

#include "CF/MetaData.h"
#include "Vorn/Game.h"
#include "Vorn/SACounter.h"

namespace Vorn
{

CF_IMPLEMENT_CLASS(SAVornCounter, "SAVornCounter", 1)

void SAVornCounter::Describe(CF::ClassBuilder<SAVornCounter>& c)
{
    using C = SAVornCounter;
    c.Property<CF::PRT_Int>("NumTriggers", &C::GetNumTriggers, &C::SetNumTriggers, 0)
        .AddMeta<CF::MetaMinMaxInt>(0, 20)
        .AddMeta<CF::MetaEditable>(System::TString("editable"),
                                   System::TString("#props:ScriptCounterNumTriggers"))
        .AddMeta<CF::MetaEditable>(System::TString("displayvalue"), System::TString("true"));
    RegisterContainerChangedMessage(*m_EventTable);
}

void SAVornCounter::Execute(ScriptPiece* source)
{
    EndRun();
    ++m_Count;
    Game* game = m_Game ? m_Game->GetGame() : nullptr;
    // The count also rises without a game, but nothing is triggered then. Targets receive the
    // original source, not this action.
    if (game && SACounter::InWindow(m_Count, game->GetNumVorns(), m_NumTriggers))
        TriggerTargets(source);
}

} // namespace Vorn
