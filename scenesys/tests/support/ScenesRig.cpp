/*
 * Sets up the managers a scene depends on, takes them down again, and turns live objects into
 * scene files. The camera manager gets its camera before the scenes manager gets the camera
 * manager, so scenes find a working chain from the start.
 */
#include "ScenesRig.h"

#include "CF/XMLSerializer.h"
#include "Entities/AnimatedActor.h"
#include "Entities/EffectActor.h"
#include "Scripting/ScriptingManager.h"
#include "System/MemoryStream.h"
#include "support/CameraRig.h"

namespace ScenesTest
{

ScenesRig::ScenesRig()
{
    CameraTest::RegisterCameraClasses();
    Entities::AnimatedActor::RegClass();
    Entities::LoadStatics_Effects();
    // Built after the registrations above so that the table takes in their classes.
    CF::ClassFactory::Inst().BuildInheritanceTable();
    Scripting::ScriptingManager::CreateInst();
    m_Camera = AddCamera(1);
    m_CameraManager = static_cast<Cam::CameraManager*>(Cam::CameraManager::Inst());
    m_CameraManager->SetCamera(m_Camera);
    Scenes::ScenesManager::CreateInst().SetCameraManager(m_CameraManager);
}

ScenesRig::~ScenesRig()
{
    Scenes::ScenesManager::DestroyInst();
    Manager().Flush();
    Manager().ClearScene(false);
    Manager().Flush();
    m_CameraManager->Destruct(true);
    Scripting::ScriptingManager::DestroyInst();
}

void ScenesRig::WriteSceneFile(const std::string& path, const std::vector<CF::IPropContainer*>& objects) const
{
    // One mebibyte bounds the size of a scene file; Tell later gives the part actually written.
    std::vector<char> buffer(1 << 20);
    System::MemoryStream stream(buffer.data(), buffer.size(), false);
    // The lengths, 8 here and 9 for the closing tag, leave out the terminating null.
    stream.Write("<Scene>\n", 8);
    CF::XMLSerializer serializer(stream);
    for (CF::IPropContainer* object : objects)
    {
        serializer.Open(object, nullptr);
        object->Serialize(&serializer, nullptr);
        serializer.Close(object);
        // Destroyed after Close, which still takes the object.
        object->Destruct(true);
    }
    stream.Write("</Scene>\n", 9);
    WriteText(path, std::string(buffer.data(), stream.Tell()));
}

void ScenesRig::WriteText(const std::string& path, const std::string& text) const
{
    WriteFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

} // namespace ScenesTest
