/*
 * Keeps one background scene loaded at a time. SetBackground turns a name into a file, drops the
 * scene that is up and lets LoadBackground read the new one, which registers the file's scene
 * entities with the entities manager and destroys its other objects. m_Loaded remembers what was
 * registered, so that ReleaseBackground gives back just those entities. The current name is stored
 * only after a successful load, so a failed one can be tried again.
 */
#include "Vorn/BackgroundManager.h"

#include "CF/ClassFactory.h"
#include "CF/XMLLoader.h"
#include "Entities/Camera.h"
#include "Entities/EffectActor.h"
#include "Entities/EntitiesManager.h"
#include "Entities/SceneEntity.h"
#include "System/FileAccessor.h"
#include "System/IDataStream.h"
#include "System/Log.h"
#include "System/TVector.h"
#include "Vorn/GameController.h"

#include <cctype>
#include <memory>

namespace Vorn
{

namespace
{

// Entities are numbered from here in file order, and dropped objects take no number. Each load
// starts at 1000 again, which is why SetBackground releases the old background first.
constexpr System::EntityId FirstBackgroundId = 1000;
constexpr System::ClassId ActorClassId = 0x4621B441;

// The tag a four-character effect name stands for: the name upper-cased.
System::FourCC TagOfName(const System::TString& name)
{
    System::TString upper = name;
    // toupper is not defined for negative values other than EOF, hence the step through unsigned
    // char. The name "fx1a" gives the tag "FX1A".
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return System::FourCC(upper.c_str());
}

} // namespace

BackgroundManager::BackgroundManager()
{
    SetName("Background");
    // Controllers are given a pointer to m_Services, so this object has to stay in place while
    // they use it.
    m_Services.Background = this;
}

BackgroundManager::~BackgroundManager()
{
    SetCameraMode(nullptr);
}

// Takes ownership of the mode. Setting the same one again must not destroy it, and null just
// destroys the one held, as the destructor does.
void BackgroundManager::SetCameraMode(CF::IPropContainer* cameraMode)
{
    if (m_CameraMode && m_CameraMode != cameraMode)
        m_CameraMode->Destruct(true);
    m_CameraMode = cameraMode;
}

void BackgroundManager::SetBackground(const System::TString& name)
{
    const System::TString wanted = name.empty() ? GetDefaultName() : name;
    if (!m_CurrentName.empty() && wanted == m_CurrentName)
        return;
    // Comes before the lookup, so an unknown name or a file that does not open leaves no
    // background at all.
    ReleaseBackground();
    const Entry* entry = FindEntry(wanted);
    if (entry && LoadBackground(entry->File))
        m_CurrentName = wanted;
}

void BackgroundManager::ReleaseBackground()
{
    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    for (const auto& loaded : m_Loaded)
    {
        Tprintf("Releasing background entity %u\n", static_cast<unsigned>(loaded.first));
        entities.Release(loaded.first, true);
    }
    m_Loaded.clear();
    m_CurrentName.clear();
}

bool BackgroundManager::LoadBackground(const System::TString& file)
{
    System::FileAccessor* files = System::FileAccessor::Inst();
    std::unique_ptr<System::IDataStream> stream(files ? files->Open(file, System::FileAccessor::Read)
                                                      : nullptr);
    if (!stream || !stream->IsOpen())
    {
        Tprintf("ERROR> Could not open background '%s'...\n", file.c_str());
        return false;
    }
    System::TVector<CF::IPropContainer*> objects;
    CF::XMLLoader loader(*stream);
    // What the loader reports does not matter: whatever it made is the background.
    loader.Load(&objects, 0, CF::LoadingSessionHolder(), true, nullptr);

    CF::ClassFactory& classes = CF::ClassFactory::Inst();
    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    Entities::SceneEntity* mainActor = nullptr;
    System::EntityId nextId = FirstBackgroundId;
    for (CF::IPropContainer* object : objects)
    {
        const System::ClassId classId = object->GetClassId();
        if (classes.InheritsFrom(classId, Entities::Camera::StaticClassId))
        {
            // A background never brings a camera.
            object->Destruct(true);
            continue;
        }
        if (!classes.InheritsFrom(classId, Entities::SceneEntity::StaticClassId))
        {
            Tprintf("WARNING> Background '%s' holds an object of class %u that is no scene entity: it is "
                    "dropped\n",
                    file.c_str(), static_cast<unsigned>(classId));
            object->Destruct(true);
            continue;
        }
        auto* entity = static_cast<Entities::SceneEntity*>(object);
        // The first actor in file order wins; effects that stand before it in the file are not
        // attached to it.
        if (!mainActor && classes.InheritsFrom(classId, ActorClassId))
        {
            mainActor = entity;
            Tprintf("DEBUG> Main actor of the scene (with tags for fx) is %s\n", entity->GetName().c_str());
        }
        entity->SetId(nextId++);
        for (Entities::IController* controller : entity->GetControllerArray().GetElements())
            if (controller && classes.InheritsFrom(controller->GetClassId(), GameController::StaticClassId))
                static_cast<GameController*>(controller)->SetServices(&m_Services);
        Tprintf("DEBUG> Registering background entity %u\n", static_cast<unsigned>(entity->GetId()));
        entities.Register(entity, true, CF::LoadingSessionHolder(), true, 0);
        // An effect named after a four-character tag plays for good at that tag of the main actor.
        if (!entities.IsInUpdateLoop() &&
            classes.InheritsFrom(classId, Entities::EffectActor::StaticClassId) &&
            entity->GetName().size() == 4)
        {
            static_cast<Entities::EffectActor*>(entity)->SetAutoStop(false);
            // The main actor may be this very entity, which must not be attached to itself.
            if (mainActor && mainActor != entity)
            {
                // The attachment names the effect by its id, so it comes after Register and this
                // flush.
                entities.Flush();
                static_cast<Entities::Actor*>(mainActor)->AddAttachEntity(
                    entity->GetId(), TagOfName(entity->GetName()), Entities::Actor::RootTag, 0.0f);
            }
        }
        m_Loaded[entity->GetId()] = entity->GetTransform();
    }
    // A file that opens but yields no scene entity still counts as loaded.
    return true;
}

} // namespace Vorn
