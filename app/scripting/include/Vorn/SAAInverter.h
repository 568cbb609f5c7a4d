// The activator that passes while at least one of its own guards fails; without guards it never passes.
// It takes no relationships.
#pragma once

#include "Vorn/SAActivator.h"

namespace Vorn
{

class SAAInverter : public SAActivator
{
    CF_DECLARE_CLASS(SAAInverter, SAActivator, 0x46F1C0EA)
public:
    // True at the first own guard that fails Check, in link order.
    bool IsActive() override;
    bool EvaluatesAlone() override { return true; }
    int GetMaxRelationships() override { return 0; }
};

} // namespace Vorn
