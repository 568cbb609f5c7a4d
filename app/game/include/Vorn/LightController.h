// The controller that the level editor attaches to a light piece, with the level's services record.
#pragma once

#include "Vorn/GameController.h"

namespace Vorn
{

class LightController : public GameController
{
    CF_DECLARE_CLASS(LightController, GameController, 0x0672B442)
public:
    // Stored, copied and saved with the controller; nothing reads it.
    const bool& GetBackground() const { return m_Background; }
    void SetBackground(const bool& background) { m_Background = background; }

private:
    bool m_Background = false;
};

} // namespace Vorn
