// What the camera tests share: the entities' scene rig with the camera classes registered, camera
// entities, and the input manager with a keyboard and a mouse fed, frame by frame, from a recorded input
// as the frame loop feeds them.
#pragma once

#include "Entities/Camera.h"
#include "Input/Recording.h"
#include "support/SceneRig.h"

#include <string>

namespace CameraTest
{

// Registers the camera classes in the order of their table: the modes, the manager, the controllers.
void RegisterCameraClasses();

class CameraRig : public EntityTest::SceneRig
{
public:
    // Live devices unless told otherwise; an absent keyboard is unavailable and an absent mouse fails its
    // reads.
    explicit CameraRig(bool keyboard = true, bool mouse = true);

    // A camera entity with the id, registered and flushed.
    Entities::Camera* AddCamera(System::EntityId id);

    // Plays the recorded input (its text form) in a window of the recording's own size; false when it
    // does not parse or play.
    bool PlayInput(const std::string& recording);
    // Applies the recording's next frame and publishes the keyboard's table, as a frame of the program
    // does; false when the recording has ended.
    bool NextInputFrame();
};

} // namespace CameraTest
