// The action that counts its executions and passes each one on at once, with its own source, only while
// the count lies in its window: from TriggerFrom on, for NumTriggers executions (0: the window never
// closes). Executions its guards refuse are not counted. The count lives as long as the piece.
#pragma once

#include "Vorn/ScriptAction.h"

#include <cstdint>

namespace Vorn
{

class SACounter : public ScriptAction
{
    CF_DECLARE_CLASS(SACounter, ScriptAction, 0x51E0BD52)
public:
    void Execute(ScriptPiece* source) override;

    // Whether the count (already raised) lies in the window that opens at `from` for `numTriggers`.
    static bool InWindow(std::int32_t count, std::int32_t from, std::int32_t numTriggers);

    std::int32_t GetCount() const { return m_Count; }

    const std::int32_t& GetTriggerFrom() const { return m_TriggerFrom; }
    void SetTriggerFrom(const std::int32_t& from) { m_TriggerFrom = from; }
    const std::int32_t& GetNumTriggers() const { return m_NumTriggers; }
    void SetNumTriggers(const std::int32_t& count) { m_NumTriggers = count; }

private:
    std::int32_t m_TriggerFrom = 1;
    std::int32_t m_NumTriggers = 0;
    std::int32_t m_Count = 0;
};

} // namespace Vorn
