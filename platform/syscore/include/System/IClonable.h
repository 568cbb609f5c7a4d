// An object that can copy itself.
#pragma once

namespace System
{

class IClonable
{
public:
    virtual ~IClonable() = default;
    // A new copy owned by the caller, or null when the object cannot be copied (an abstract class, no
    // memory).
    virtual IClonable* Clone() const = 0;
};

} // namespace System
