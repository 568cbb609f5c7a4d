/*
 * Registers the ClassOrder enumeration and the entity and controller classes with their
 * registries. LoadStatics does both on request, while a static object registers the enumeration
 * alone during static initialization, so its names do not depend on LoadStatics having been
 * called.
 */
#include "Entities/LoadStatics.h"

#include "Entities/AnimatedActor.h"
#include "Entities/AnimationController.h"
#include "Entities/Camera.h"
#include "Entities/ClassOrder.h"
#include "Entities/ConnectorController.h"
#include "Entities/CutSceneActor.h"
#include "Entities/FSM.h"
#include "Entities/FollowController.h"
#include "Entities/GenericEntityController.h"
#include "Entities/LifeController.h"
#include "Entities/OscillationController.h"
#include "Entities/RotationController.h"
#include "Entities/TreeController.h"
#include "System/EnumsManager.h"

namespace Entities
{

void RegisterClassOrderEnum()
{
    // The 5 is the number of name and value pairs that follow. A variable argument list cannot
    // check it, so a new entry has to change both.
    System::EnumsManager::Inst().RegisterEnum("ClassOrder", ClassOrderEnumId, 5, "EO_BeginUpdate", 0,
                                              "EO_DuringUpdate", 1, "EO_EndUpdate", 2, "EO_Limbo", 3,
                                              "EO_Last", 4);
}

void LoadStatics()
{
    RegisterClassOrderEnum();
    FSM::RegClass();
    CutSceneActor::RegClass();
    AnimatedActor::RegClass();
    Camera::RegClass();
    AnimationController::RegClass();
    FollowController::RegClass();
    ConnectorController::RegClass();
    GenericEntityController::RegClass();
    LifeController::RegClass();
    OscillationController::RegClass();
    RotationController::RegClass();
    TreeController::RegClass();
}

namespace
{

// Storage orders are named from the moment the library is loaded.
struct LibraryLoad
{
    // Runs before any call to LoadStatics made from main, which then registers the enumeration a
    // second time.
    LibraryLoad() { RegisterClassOrderEnum(); }
} s_LibraryLoad;

} // namespace

} // namespace Entities
