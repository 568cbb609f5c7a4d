// What a script piece asks of a piece that creates pieces during play (the spawner, the item factory): to
// be told of each piece it creates. The creator piece takes this as a second base; callers reach it
// through AsPieceCreator (PieceRoles.h), never by a cast of their own.
#pragma once

#include "System/ClassId.h"
#include "System/EntityId.h"

namespace Vorn
{

class Piece;

// Called with the creator, the piece it has just created and the listener id it was added with. The
// listener is an entity id, so the callback looks its entity up (and checks its class) at each call.
using PieceCreatedCallback = void (*)(Piece* creator, Piece* created, System::EntityId listener);

class IPieceCreator
{
public:
    // The class ids of the creator pieces: the spawner and the item factory.
    static constexpr System::ClassId SpawnerClassId = 0x01012345;
    static constexpr System::ClassId ItemFactoryClassId = 0x01BD2345;

    // After each piece it creates, the creator calls every callback in the order they were added.
    virtual void AddCreationCallback(PieceCreatedCallback callback, System::EntityId listener) = 0;

protected:
    // The piece owns and deletes the creator, never this interface.
    ~IPieceCreator() = default;
};

} // namespace Vorn
