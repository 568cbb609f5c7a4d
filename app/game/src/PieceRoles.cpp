#include "Vorn/PieceRoles.h"

#include "CF/ClassFactory.h"
#include "Vorn/ICreature.h"
#include "Vorn/IMiniLevelZone.h"
#include "Vorn/Piece.h"

namespace Vorn
{

namespace
{

template <typename Role> Role* AsRole(Piece* piece)
{
    if (!piece || !CF::ClassFactory::Inst().InheritsFrom(piece->GetClassId(), Role::ClassId))
        return nullptr;
    return dynamic_cast<Role*>(piece);
}

} // namespace

ICreature* AsCreature(Piece* piece)
{
    return AsRole<ICreature>(piece);
}

IMiniLevelZone* AsMiniLevelZone(Piece* piece)
{
    return AsRole<IMiniLevelZone>(piece);
}

} // namespace Vorn
