// Creating level objects while the program runs: pieces from a template or a class name, pieces spawned
// from a template with a notice once registered, copies of a piece, and effect actors.
//
// Every object gets its entity id first and is then queued with the entities manager (attached to its
// parent, container changed, no sibling); it is found by QueryEntity only after the next flush. The
// caller gets the pointer at once, but the entities manager owns the object from then on.
#pragma once

#include "CF/LoadingSession.h"
#include "Math/Mat4.h"
#include "System/EntityId.h"
#include "System/TString.h"

namespace Entities
{
class EffectActor;
}

namespace Vorn
{

class IPieceOwner;
class Piece;
struct LevelContext;

// Told with the new piece's id once it is registered.
using SpawnCallback = void (*)(System::EntityId id, void* data);

// What a spawn or a copy carries until its piece is registered; made by the spawning function and freed
// by OnSpawnedPieceLoaded.
struct SpawnRequest
{
    IPieceOwner* Owner = nullptr;     // told about the new piece; may be null
    SpawnCallback Callback = nullptr; // may be null
    void* Data = nullptr;             // handed back to Callback
};

// From the template of that name (its "Template" set to the name), else from the class of that name
// (case ignored). id 0 draws a new id from range 1. Null, with a log line, when neither makes a piece.
Piece* CreatePiece(const System::TString& name, const Math::Mat4& transform, System::EntityId id);

// A copy of the template with an id from range 2, the given context and its world skin. The owner and
// the callback are told once it is registered. Null when there is no such template.
Piece* SpawnFromTemplate(IPieceOwner* owner, const System::TString& templateName, const Math::Mat4& transform,
                         LevelContext* context, SpawnCallback callback, void* data);

// Queues a copy of the source (an id from range 1); the copy reaches the owner and the callback (with
// null data) once it is registered.
void DuplicatePiece(IPieceOwner* owner, Piece* source, const Math::Mat4& transform, SpawnCallback callback);

// The loading session's entity-loaded callback of the two functions above.
void OnSpawnedPieceLoaded(System::EntityId id, CF::LoadingSession* session);

// An effect actor playing the effect, child of parent (0: a scene root), with an id from range 1. Null
// for an empty name or when the effect actor class is not registered.
Entities::EffectActor* CreateEffect(const System::TString& effect, const Math::Mat4& transform,
                                    System::EntityId parent, bool background);

} // namespace Vorn
