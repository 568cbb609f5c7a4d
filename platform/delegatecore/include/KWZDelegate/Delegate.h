// Typed delegates: a callable that is empty, bound to an object's member function, or bound to a Lua
// function. Delegates are values; a copy of a Lua-bound delegate holds the Lua function itself.
//
//   KWZDelegate0<R>                    R ()
//   KWZDelegate1<A1, R>                R (A1)
//   KWZDelegate3<A1, A2, A3, R>        R (A1, A2, A3)
//
// Calling an empty delegate does nothing and returns R's default value. A Lua-bound delegate pushes its
// arguments, calls the function through the scripting host in protected mode (a Lua error is logged
// there) and converts the function's first result to R (see LuaValue.h). The object of a member-function
// binding is not owned and must outlive the delegate's calls.
// A Lua binding (bindLua_) takes precedence over a member-function binding; Bind drops the Lua one.
#pragma once

#include "KWZDelegate/LuaDelegateBase.h"
#include "KWZDelegate/LuaValue.h"

#include <functional>
#include <type_traits>
#include <utility>

namespace KWZDelegate
{
namespace detail
{

template <class R, class... Args> class Delegate : public LuaDelegateBase
{
public:
    Delegate() = default;
    template <class T, class Method> Delegate(T* object, Method method) { Bind(object, method); }

    // method: a member function of T, const when object is, taking Args and returning R.
    template <class T, class Method> void Bind(T* object, Method method)
    {
        unbindLua_();
        m_Native = [object, method](Args... args) -> R
        { return (object->*method)(std::forward<Args>(args)...); };
    }
    void Clear()
    {
        m_Native = nullptr;
        unbindLua_();
    }

    bool IsEmpty() const { return !m_Native && !isBoundToLua_(); }

    R operator()(Args... args) const
    {
        if (isBoundToLua_())
        {
            (LuaValue<std::decay_t<Args>>::Push(getCallState_(), args), ...);
            callLuaFunc_(static_cast<int>(sizeof...(Args)));
            return convertAndPopResult_<R>();
        }
        if (m_Native)
            return m_Native(std::forward<Args>(args)...);
        return R();
    }

private:
    std::function<R(Args...)> m_Native;
};

} // namespace detail

template <class R> class KWZDelegate0 : public detail::Delegate<R>
{
public:
    using detail::Delegate<R>::Delegate;
};

template <class A1, class R> class KWZDelegate1 : public detail::Delegate<R, A1>
{
public:
    using detail::Delegate<R, A1>::Delegate;
};

template <class A1, class A2, class A3, class R> class KWZDelegate3 : public detail::Delegate<R, A1, A2, A3>
{
public:
    using detail::Delegate<R, A1, A2, A3>::Delegate;
};

} // namespace KWZDelegate
