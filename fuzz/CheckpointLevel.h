// The level the checkpoint target plays and its seeds are saved from: three mini-level zones side by side,
// each with a counter piece that keeps its state in the checkpoint, a floor, a crate and a ball.
#pragma once

#include "support/LevelBuilder.h"

namespace Fuzz
{

inline void BuildCheckpointLevel(GameTest::LevelBuilder& builder)
{
    for (int k = 0; k < 3; ++k)
    {
        const auto id = static_cast<System::EntityId>(k);
        builder.AddZone(0x7E575000 + id, k, Math::Vec2(-90.0f + 60.0f * static_cast<float>(k), -20.0f),
                        Math::Vec2(50.0f, 80.0f), 1);
        builder.AddCounter(0x7E575010 + id, k);
    }
    builder.AddStaticBox(0x7E575020, Math::Vec2(0.0f, -10.0f), Math::Vec2(200.0f, 4.0f));
    builder.AddCrate(0x7E575021, Math::Vec2(-60.0f, 10.0f), Math::Vec2(4.0f, 4.0f));
    builder.AddBall(0x7E575022, Math::Vec2(0.0f, 10.0f), 2.0f);
    builder.Flush();
}

} // namespace Fuzz
