// Hands out 32-bit ids. Each range is a counter of its own: GetDynamicId gives the counter's value and
// moves it on, never giving 0. FromString turns a text into a fixed id instead (the same text always gives
// the same id).
#pragma once

#include "System/EntityId.h"
#include "System/Singleton.h"
#include "System/TMap.h"
#include "System/TString.h"

namespace System
{

class IDDispenser : public Singleton<IDDispenser>
{
public:
    // Both make the dispenser on the first call.
    static IDDispenser& CreateInst() { return CreateInstance(); }
    static IDDispenser& Inst() { return CreateInstance(); }

    EntityId GetDynamicId(unsigned range);
    // The next id of the range becomes `value`.
    void Reset(unsigned range, int value);
    // The id the range gives next.
    int GetValue(unsigned range) const;

    // A hash of the text's bytes (case counts); never 0.
    static EntityId FromString(const TString& text);

private:
    friend class Singleton<IDDispenser>;
    IDDispenser() = default;

    // A range starts at 1; ids are the counter's bits taken as unsigned.
    TMap<unsigned, int> m_Counters;
};

} // namespace System
