// What the scenes tests share: the actors' rig with the camera classes, the animated and effect actors
// registered, a camera manager driving a camera entity, the scripting host, and the scenes manager given
// that camera manager; writers of scene files into the rig's game data; and script calls as a script
// makes them, with the two error texts of the binding wrappers.
#pragma once

#include "Cam/CameraManager.h"
#include "Entities/Camera.h"
#include "Scenes/ScenesManager.h"
#include "support/ActorRig.h"

#include <string>
#include <vector>

namespace CF
{
class IPropContainer;
}

namespace ScenesTest
{

class ScenesRig : public EntityTest::ActorRig
{
public:
    ScenesRig();
    // The scenes manager goes first, while the managers its scenes use are there; the scripting host
    // last, once no delegate holds a Lua function.
    ~ScenesRig();

    Scenes::ScenesManager& Scenes() const { return *Scenes::ScenesManager::Inst(); }
    Cam::CameraManager& CameraManager() const { return *m_CameraManager; }
    // The camera entity that the camera manager writes.
    Entities::Camera& Camera() const { return *m_Camera; }

    // Writes the objects, in order, as an XML object file of the game data, and destroys them.
    void WriteSceneFile(const std::string& path, const std::vector<CF::IPropContainer*>& objects) const;
    void WriteText(const std::string& path, const std::string& text) const;

private:
    Cam::CameraManager* m_CameraManager = nullptr;
    Entities::Camera* m_Camera = nullptr;
};

} // namespace ScenesTest
