// The key-framed leaves that pieces own beside their animation tree.
#pragma once

#include "Anim/AnimLeafKeyFramedAnimation.h"

namespace Vorn
{

// Deletes the leaf unless a blender still holds it (the blender then disposes of it); nulls it either way.
inline void DeleteLeafUnlessHeld(Anim::AnimLeafKeyFramedAnimation*& leaf)
{
    if (leaf && !leaf->IsUsed())
        delete leaf;
    leaf = nullptr;
}

} // namespace Vorn
