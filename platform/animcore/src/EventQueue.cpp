#include "EventQueue.h"

#include "Anim/AnimationManager.h"
#include "Msg/IMessageManager.h"
#include "Msg/Message.h"
#include "System/Log.h"
#include "System/TVector.h"

#include <cfloat>

namespace Anim
{
namespace EventQueue
{

namespace
{

struct PendingEvent
{
    System::EntityId Listener;
    Msg::Message Message;
    float Delay;
};

struct Queue
{
    System::TVector<PendingEvent> Events;
    int Depth = 0;
};

Queue& TheQueue()
{
    static Queue queue;
    return queue;
}

Msg::IMessageManager* PostOffice()
{
    return AnimationManager::IsAlive() ? AnimationManager::Inst().GetPostOffice() : nullptr;
}

void PostPending(Queue& queue)
{
    // A handler may raise events of its own (by updating a tree): they join the queue and go out here too.
    while (!queue.Events.empty())
    {
        System::TVector<PendingEvent> batch;
        batch.swap(queue.Events);
        std::size_t dropped = 0;
        for (const PendingEvent& event : batch)
        {
            // Asked for each message, as a handler may take the post office away.
            if (Msg::IMessageManager* postOffice = PostOffice())
                postOffice->PostMessage(AnimationManager::ManagerId, event.Listener,
                                        new Msg::Message(event.Message), event.Delay, 0.0f, true, FLT_MAX,
                                        false);
            else
                ++dropped;
        }
        if (dropped)
            Tprintf("WARNING> No post office for animation events: %zu dropped\n", dropped);
    }
}

} // namespace

void Push(System::EntityId listener, const Msg::Message& message, float delay)
{
    TheQueue().Events.push_back({listener, message, delay});
}

void Enter()
{
    ++TheQueue().Depth;
}

void Leave()
{
    Queue& queue = TheQueue();
    if (--queue.Depth == 0)
        PostPending(queue);
}

} // namespace EventQueue
} // namespace Anim
