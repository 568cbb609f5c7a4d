/*
 * Counts its executions and fires its targets at once for those inside a window set by TriggerFrom
 * and NumTriggers. Executions outside the window still count, and nothing here sets the count
 * back.
 */
#include "Vorn/SACounter.h"

#include "CF/MetaData.h"

namespace Vorn
{

CF_IMPLEMENT_CLASS(SACounter, "SACounter", 1)

void SACounter::Describe(CF::ClassBuilder<SACounter>& c)
{
    using C = SACounter;
    c.Property<CF::PRT_Int>("TriggerFrom", &C::GetTriggerFrom, &C::SetTriggerFrom, 1)
        .AddMeta<CF::MetaMinMaxInt>(1, 20)
        .AddMeta<CF::MetaEditable>(System::TString("editable"),
                                   System::TString("#props:ScriptCounterTriggerFrom"))
        .AddMeta<CF::MetaEditable>(System::TString("displayvalue"), System::TString("true"));
    c.Property<CF::PRT_Int>("NumTriggers", &C::GetNumTriggers, &C::SetNumTriggers, 0)
        .AddMeta<CF::MetaMinMaxInt>(0, 20)
        .AddMeta<CF::MetaEditable>(System::TString("editable"),
                                   System::TString("#props:ScriptCounterNumTriggers"))
        .AddMeta<CF::MetaEditable>(System::TString("displayvalue"), System::TString("true"));
    RegisterContainerChangedMessage(*m_EventTable);
}

bool SACounter::InWindow(std::int32_t count, std::int32_t from, std::int32_t numTriggers)
{
    if (count < from)
        return false;
    // Zero triggers leaves the window open at the far end. From 3 with 2 triggers fires on counts
    // 3 and 4; at 5 the test 5 < 3 + 2 fails.
    return numTriggers == 0 || count < from + numTriggers;
}

void SACounter::Execute(ScriptPiece* source)
{
    EndRun();
    ++m_Count;
    if (InWindow(m_Count, m_TriggerFrom, m_NumTriggers))
        TriggerTargets(source);
}

} // namespace Vorn
