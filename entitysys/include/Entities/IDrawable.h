// Extra drawing that the entities manager calls for every camera after each drawn frame's camera pass.
#pragma once

namespace Entities
{

class Camera;

class IDrawable
{
public:
    virtual ~IDrawable() = default;
    virtual void Draw(Camera* camera, unsigned drawingFlags) = 0;
};

} // namespace Entities
