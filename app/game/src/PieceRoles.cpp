/*
 * Turns a piece pointer into one of its role interfaces, or null when the piece doesn't have that
 * role. Each public function passes class ids to one shared helper, which checks the registered
 * class before casting. Roles with several possible class ids try them in turn and return the
 * first match.
 */
#include "Vorn/PieceRoles.h"

#include "CF/ClassFactory.h"
#include "Vorn/ICreature.h"
#include "Vorn/IMiniLevelZone.h"
#include "Vorn/IPieceCreator.h"
#include "Vorn/ITargetLauncher.h"
#include "Vorn/Piece.h"

namespace Vorn
{

namespace
{

template <typename Role> Role* AsRole(Piece* piece, System::ClassId classId)
{
    // Both tests must pass: the class id has to match, and the C++ object must really implement
    // the interface.
    if (!piece || !CF::ClassFactory::Inst().InheritsFrom(piece->GetClassId(), classId))
        return nullptr;
    return dynamic_cast<Role*>(piece);
}

} // namespace

ICreature* AsCreature(Piece* piece)
{
    return AsRole<ICreature>(piece, ICreature::ClassId);
}

IMiniLevelZone* AsMiniLevelZone(Piece* piece)
{
    return AsRole<IMiniLevelZone>(piece, IMiniLevelZone::ClassId);
}

IPieceCreator* AsPieceCreator(Piece* piece)
{
    if (IPieceCreator* spawner = AsRole<IPieceCreator>(piece, IPieceCreator::SpawnerClassId))
        return spawner;
    return AsRole<IPieceCreator>(piece, IPieceCreator::ItemFactoryClassId);
}

ITargetLauncher* AsTargetLauncher(Piece* piece)
{
    for (System::ClassId classId :
         {ITargetLauncher::RopeClassId, ITargetLauncher::BouncerClassId, ITargetLauncher::ExplosiveClassId})
    {
        if (ITargetLauncher* launcher = AsRole<ITargetLauncher>(piece, classId))
            return launcher;
    }
    return nullptr;
}

} // namespace Vorn
