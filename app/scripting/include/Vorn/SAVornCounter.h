// The counter whose window opens at the playing game's number of scoring creatures, asked at each
// execution (creatures added during play move it): it passes the firing on once it has been executed as
// many times as the game has scoring creatures, for NumTriggers executions (0: for good). Without a
// concrete game it counts and fires nothing.
#pragma once

#include "Vorn/ScriptAction.h"

#include <cstdint>

namespace Vorn
{

class SAVornCounter : public ScriptAction
{
    CF_DECLARE_CLASS(SAVornCounter, ScriptAction, 0x51E0BD54)
public:
    void Execute(ScriptPiece* source) override;

    std::int32_t GetCount() const { return m_Count; }

    const std::int32_t& GetNumTriggers() const { return m_NumTriggers; }
    void SetNumTriggers(const std::int32_t& count) { m_NumTriggers = count; }

private:
    std::int32_t m_NumTriggers = 0;
    std::int32_t m_Count = 0;
};

} // namespace Vorn
