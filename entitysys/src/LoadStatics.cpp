#include "Entities/LoadStatics.h"

#include "Entities/AnimatedActor.h"
#include "Entities/Camera.h"
#include "Entities/ClassOrder.h"
#include "Entities/CutSceneActor.h"
#include "Entities/FSM.h"
#include "System/EnumsManager.h"

namespace Entities
{

void RegisterClassOrderEnum()
{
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
}

namespace
{

// Storage orders are named from the moment the library is loaded.
struct LibraryLoad
{
    LibraryLoad() { RegisterClassOrderEnum(); }
} s_LibraryLoad;

} // namespace

} // namespace Entities
