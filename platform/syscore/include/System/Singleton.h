// The lifetime of a process-wide manager, written once.
//
// A manager derives from Singleton<itself> (one reached through its interface: Singleton<the interface>),
// last among its bases so that the slot is cleared before the other bases go, and keeps its public names
// (CreateInst, Inst, DestroyInst) as one-line calls into this base. CreateInstance makes the manager on the
// first call; when the manager is a System::IManager it is registered with the ManagersManager, which then
// owns it and destroys it at Finalize. Whoever destroys it, the instance slot is cleared, so IsAlive stays
// true exactly while the manager exists. A manager that may be absent is reached through Instance (null
// when absent) and every caller checks it; ExistingInstance is for managers whose absence is a programming
// error.
#pragma once

#include "System/Failure.h"
#include "System/IManager.h"
#include "System/ManagersManager.h"

#include <type_traits>

namespace System
{

template <class T> class Singleton
{
public:
    // True between the instance's creation and its destruction.
    static bool IsAlive() { return s_Instance != nullptr; }

protected:
    Singleton() = default;
    ~Singleton()
    {
        if (s_Instance == this)
            s_Instance = nullptr;
    }
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    // The instance, made (and registered when T is a manager) on the first call. `Made` is T or, for an
    // interface T, the implementation to make.
    template <class Made = T> static T& CreateInstance()
    {
        if (!s_Instance)
        {
            T* instance = new Made;
            s_Instance = instance;
            if constexpr (std::is_base_of_v<IManager, T>)
                ManagersManager::Inst().RegisterManager(instance, 0);
        }
        return *static_cast<T*>(s_Instance);
    }

    // The instance, or null before CreateInstance and after its destruction.
    static T* Instance() { return static_cast<T*>(s_Instance); }

    // The instance of a manager that must exist: a missing one is a programming error.
    static T& ExistingInstance()
    {
        VORN_ASSERT(s_Instance && "CreateInst runs first");
        return *static_cast<T*>(s_Instance);
    }

    // Destroys the instance (taking it out of the managers registry first); nothing when there is none.
    static void DestroyInstance()
    {
        T* instance = Instance();
        if (!instance)
            return;
        if constexpr (std::is_base_of_v<IManager, T>)
            ManagersManager::Inst().UnregisterManager(instance);
        delete instance;
    }

    // Makes `instance` (null for none) the instance without destroying the current one. For a manager the
    // current one leaves the registry, so it is the caller's again, and the new one joins it.
    static void ReplaceInstance(T* instance)
    {
        if constexpr (std::is_base_of_v<IManager, T>)
        {
            if (T* current = Instance())
                ManagersManager::Inst().UnregisterManager(current);
            if (instance)
                ManagersManager::Inst().RegisterManager(instance, 0);
        }
        s_Instance = instance;
    }

private:
    // Kept as the base type so the destructor can compare it without casting a half-destroyed object.
    static inline Singleton* s_Instance = nullptr;
};

} // namespace System
