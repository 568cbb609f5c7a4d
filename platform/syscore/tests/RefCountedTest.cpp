/*
 * Checks that a counted object is deleted when its last reference goes, first with AddRef and
 * Release, then through RefCountedHolder. The destructor of Counted sets a flag owned by the test,
 * so deletion can be seen without touching the dead object.
 */
#include "System/IRefCounted.h"
#include "System/RefCountedHolder.h"

#include <gtest/gtest.h>

namespace
{

class Counted : public System::IRefCounted
{
public:
    explicit Counted(bool& destroyed) : m_Destroyed(destroyed) {}
    ~Counted() override { m_Destroyed = true; }

private:
    // Refers to a local of the test, which must outlive the object.
    bool& m_Destroyed;
};

} // namespace

TEST(RefCounted, TheLastReleaseDeletes)
{
    bool destroyed = false;
    Counted* object = new Counted(destroyed);
    EXPECT_EQ(object->GetRefCount(), 1u);
    object->AddRef();
    object->Release();
    EXPECT_FALSE(destroyed);
    object->Release();
    EXPECT_TRUE(destroyed);
}

TEST(RefCountedHolder, CopiesShareAndTheLastHolderReleases)
{
    bool destroyed = false;
    Counted* object = new Counted(destroyed);
    {
        // The holder takes over the reference the object was created with, so the count stays 1.
        System::RefCountedHolder<Counted> first(object);
        EXPECT_EQ(object->GetRefCount(), 1u);
        {
            System::RefCountedHolder<Counted> copy(first);
            EXPECT_EQ(object->GetRefCount(), 2u);
            // A move hands the reference on without adding one: the count stays 2 and copy has
            // nothing left to release.
            System::RefCountedHolder<Counted> moved(std::move(copy));
            EXPECT_TRUE(copy.IsEmpty());
            EXPECT_EQ(moved.Get(), object);
            EXPECT_EQ(object->GetRefCount(), 2u);
        }
        EXPECT_EQ(object->GetRefCount(), 1u);
        EXPECT_FALSE(destroyed);
    }
    EXPECT_TRUE(destroyed);
}

TEST(RefCountedHolder, AssignmentReleasesWhatWasHeld)
{
    bool firstDestroyed = false;
    bool secondDestroyed = false;
    System::RefCountedHolder<Counted> holder(new Counted(firstDestroyed));
    System::RefCountedHolder<Counted> other(new Counted(secondDestroyed));
    holder = other;
    EXPECT_TRUE(firstDestroyed);
    EXPECT_EQ(other->GetRefCount(), 2u);
    // Self-assignment must leave the count alone; releasing first could delete an object held only
    // once.
    holder = holder;
    EXPECT_EQ(other->GetRefCount(), 2u);
    // Assigning an empty holder gives up the reference, leaving the object to other alone.
    holder = System::RefCountedHolder<Counted>();
    EXPECT_FALSE(holder);
    EXPECT_EQ(other->GetRefCount(), 1u);
    EXPECT_FALSE(secondDestroyed);
}
