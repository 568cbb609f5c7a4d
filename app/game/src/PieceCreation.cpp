/*
 * Creates pieces and effects and queues them with the entities manager for loading. Created
 * objects get their transform and id before they are queued. Spawned and duplicated pieces travel
 * with a loading session that carries a SpawnRequest; OnSpawnedPieceLoaded uses it to tell the
 * owner and the callback, then deletes it. CreatePiece and CreateEffect queue with an empty
 * session, so nobody is told through this path.
 */
#include "Vorn/PieceCreation.h"

#include "CF/ClassFactory.h"
#include "CF/TemplateFactory.h"
#include "Entities/EffectActor.h"
#include "Entities/EntitiesManager.h"
#include "System/Log.h"
#include "Vorn/IPieceOwner.h"
#include "Vorn/Piece.h"

namespace Vorn
{

namespace
{

// Pieces and effects made by the editor or by pieces draw from range 1, pieces spawned during play from 2.
constexpr unsigned CreatedIdRange = 1;
constexpr unsigned SpawnedIdRange = 2;

// The object as a piece, or null after destroying what is not one.
Piece* AsPiece(CF::IPropContainer* object, const System::TString& name)
{
    if (!object)
        return nullptr;
    // The class is checked before the cast below, because a template or class name can produce any
    // kind of object.
    if (!CF::ClassFactory::Inst().InheritsFrom(object->GetClassId(), Piece::StaticClassId))
    {
        Tprintf("ERROR> '%s' makes an object of class 0x%08X, which is no piece: it is destroyed\n",
                name.c_str(), static_cast<unsigned>(object->GetClassId()));
        object->Destruct(true);
        return nullptr;
    }
    return static_cast<Piece*>(object);
}

void Queue(Entities::SceneEntity* entity, CF::LoadingSessionHolder session)
{
    Entities::EntitiesManager::Inst().Register(entity, true, std::move(session), true, 0);
}

CF::LoadingSessionHolder MakeSpawnSession(IPieceOwner* owner, SpawnCallback callback, void* data, int total)
{
    CF::LoadingSessionHolder session(new CF::LoadingSession);
    // The session holds the request as a raw pointer; OnSpawnedPieceLoaded takes it out and frees
    // it.
    session.Get()->SetUserData(new SpawnRequest{owner, callback, data});
    session.Get()->SetEntityLoadedCallback(&OnSpawnedPieceLoaded);
    session.Get()->SetTotalEntities(total);
    return session;
}

} // namespace

Piece* CreatePiece(const System::TString& name, const Math::Mat4& transform, System::EntityId id)
{
    CF::IPropContainer* object = CF::TemplateFactory::Inst().Create(name);
    const bool fromTemplate = object != nullptr;
    if (!object)
    {
        CF::ClassFactory& classes = CF::ClassFactory::Inst();
        // The name is tried as a class only after no template was found, so a template hides a
        // class of the same name. An id of 0 means there is no such class.
        if (const System::ClassId classId = classes.GetClassId(name))
            object = classes.Create(classId);
    }
    if (!object)
    {
        Tprintf("Unable to create a piece from class (or template) named '%s'\n", name.c_str());
        return nullptr;
    }
    Piece* piece = AsPiece(object, name);
    if (!piece)
        return nullptr;
    // A piece made straight from a class records no template name.
    if (fromTemplate)
        piece->SetTemplate(name);
    piece->SetTransform(transform);
    // A nonzero id from the caller is used as it is, without a check here that it is free; 0 asks
    // for a new one.
    piece->SetId(id != 0 ? id : Entities::EntitiesManager::Inst().GenerateUniqueEntityId(CreatedIdRange));
    Queue(piece, CF::LoadingSessionHolder());
    return piece;
}

Piece* SpawnFromTemplate(IPieceOwner* owner, const System::TString& templateName, const Math::Mat4& transform,
                         LevelContext* context, SpawnCallback callback, void* data)
{
    Piece* piece = AsPiece(CF::TemplateFactory::Inst().Create(templateName), templateName);
    if (!piece)
        return nullptr;
    piece->SetTemplate(templateName);
    piece->SetTransform(transform);
    piece->SetId(Entities::EntitiesManager::Inst().GenerateUniqueEntityId(SpawnedIdRange));
    piece->SetContext(context);
    piece->ApplyWorldSkin();
    Queue(piece, MakeSpawnSession(owner, callback, data, 1));
    return piece;
}

// Returns no piece: the copy is reported through the owner and the callback, whose data is null
// here.
void DuplicatePiece(IPieceOwner* owner, Piece* source, const Math::Mat4& transform, SpawnCallback callback)
{
    Entities::EntitiesManager::Inst().DuplicateEntity(source->GetId(), transform, 0,
                                                      MakeSpawnSession(owner, callback, nullptr, 0));
}

void OnSpawnedPieceLoaded(System::EntityId id, CF::LoadingSession* session)
{
    auto* request = static_cast<SpawnRequest*>(session->GetUserData());
    // The request is delivered once per session, so a further entity loaded by the same session
    // ends here.
    if (!request)
        return;
    // Cleared before the owner and callback run, so that the session no longer points at the
    // request deleted below.
    session->SetUserData(nullptr);
    Entities::SceneEntity* entity = Entities::EntitiesManager::Inst().QueryEntity(id);
    // If the entity is gone the owner hears nothing, but the callback still gets the id. The cast
    // relies on these sessions loading pieces only.
    if (entity && request->Owner)
        request->Owner->OnPieceCreated(static_cast<Piece*>(entity));
    if (request->Callback)
        request->Callback(id, request->Data);
    delete request;
}

Entities::EffectActor* CreateEffect(const System::TString& effect, const Math::Mat4& transform,
                                    System::EntityId parent, bool background)
{
    // An empty name is a normal case of no effect and returns null without a log line, unlike a
    // missing class.
    if (effect.empty())
        return nullptr;
    CF::ClassFactory& classes = CF::ClassFactory::Inst();
    if (!classes.Exists(Entities::EffectActor::StaticClassId))
    {
        Tprintf("ERROR> No effect actor class: effect '%s' is not created\n", effect.c_str());
        return nullptr;
    }
    auto* actor = static_cast<Entities::EffectActor*>(classes.Create(Entities::EffectActor::StaticClassId));
    actor->SetParent(parent);
    unsigned flags = actor->GetFlags();
    // An effect is a scene root exactly when it has no parent; the other flags stay as the class
    // set them.
    if (parent == 0)
        flags |= Entities::SceneEntity::FlagSceneRoot;
    else
        flags &= ~static_cast<unsigned>(Entities::SceneEntity::FlagSceneRoot);
    actor->SetFlags(flags);
    actor->SetTransform(transform);
    actor->SetSceneRootPtr(actor);
    actor->SetBackground(background);
    actor->SetProperty("Effect", effect);
    actor->SetId(Entities::EntitiesManager::Inst().GenerateUniqueEntityId(CreatedIdRange));
    Queue(actor, CF::LoadingSessionHolder());
    return actor;
}

} // namespace Vorn
