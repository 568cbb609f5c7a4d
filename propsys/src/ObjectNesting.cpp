/*
 * Unwinds the nesting count; refused guards were counted too, and the outermost one's exit re-arms
 * FirstRefusal.
 */
#include "ObjectNesting.h"

namespace CF
{

int ObjectNesting::s_Depth = 0;
bool ObjectNesting::s_Refused = false;

ObjectNesting::~ObjectNesting()
{
    if (--s_Depth == 0)
        s_Refused = false;
}

bool ObjectNesting::FirstRefusal()
{
    const bool first = !s_Refused;
    s_Refused = true;
    return first;
}

} // namespace CF
