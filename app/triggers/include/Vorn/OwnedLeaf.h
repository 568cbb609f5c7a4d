// The key-framed leaves that pieces own beside their animation tree.
#pragma once

#include "Anim/AnimLeafKeyFramedAnimation.h"

namespace Vorn
{

// A leaf playing `name` of the group, owned by the caller; none for an empty name.
inline Anim::AnimLeafKeyFramedAnimation* NewLeafUnlessEmpty(Anim::AnimGroup* group,
                                                            const System::TString& name)
{
    return name.empty() ? nullptr : new Anim::AnimLeafKeyFramedAnimation(group, name, false);
}

// Deletes the leaf unless a blender still holds it (the blender then disposes of it); nulls it either way.
inline void DeleteLeafUnlessHeld(Anim::AnimLeafKeyFramedAnimation*& leaf)
{
    if (leaf && !leaf->IsUsed())
        delete leaf;
    leaf = nullptr;
}

} // namespace Vorn
