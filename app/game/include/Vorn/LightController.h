// The controller that the level editor attaches to a light piece, with the level's services record: each
// camera pass of the piece hands the current light setup to the renderer, so edits show at once.
#pragma once

#include "Vorn/GameController.h"

namespace Vorn
{

class LightController : public GameController
{
    CF_DECLARE_CLASS(LightController, GameController, 0x0672B442)
public:
    // Applies the lights of the record's lights manager, when the record has one, then the base pass.
    void CameraUpdate(Entities::Camera& camera, unsigned flags) override;

    // Stored, copied and saved with the controller; nothing reads it.
    const bool& GetBackground() const { return m_Background; }
    void SetBackground(const bool& background) { m_Background = background; }

private:
    bool m_Background = false;
};

} // namespace Vorn
