// The base of the game's own entity controllers: a controller that knows the services record of its
// level (or of the background scene), through which it reaches the level's services.
#pragma once

#include "Entities/IController.h"

namespace Vorn
{

struct LevelContext;

class GameController : public Entities::IController
{
    CF_DECLARE_CLASS(GameController, Entities::IController, 0x00777441)
public:
    // Not owned; null until the page or the background manager hands it over. Not copied with the
    // controller's properties.
    LevelContext* GetServices() const { return m_Services; }
    void SetServices(LevelContext* services) { m_Services = services; }

private:
    LevelContext* m_Services = nullptr;
};

} // namespace Vorn
