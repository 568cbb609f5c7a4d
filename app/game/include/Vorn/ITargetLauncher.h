// What a target helper asks of a piece that throws bodies (the rope, the bouncer, the bomb): its list of
// target helpers to aim at. The launcher piece takes this as a second base beside its body; callers reach
// it through AsTargetLauncher (PieceRoles.h), never by a cast of their own.
#pragma once

#include "System/ClassId.h"
#include "System/TVector.h"

namespace Vorn
{

class TargetHelper;

class ITargetLauncher
{
public:
    // The class ids of the launcher pieces.
    static constexpr System::ClassId RopeClassId = 0x00991234;
    static constexpr System::ClassId BouncerClassId = 0x01112345;
    static constexpr System::ClassId ExplosiveClassId = 0x00312345;

    // The helpers the launcher aims at, in registration order; not owned, filled when play starts and read
    // only during play.
    virtual System::TVector<TargetHelper*>& GetTargetHelpers() = 0;
    // Appends the helper to the list (twice when it registers twice).
    virtual void AddTarget(TargetHelper* helper) { GetTargetHelpers().push_back(helper); }

protected:
    // The piece owns and deletes the launcher, never this interface.
    ~ITargetLauncher() = default;
};

} // namespace Vorn
