// Reflected classes the tests share. Gadget is the worked example of the per-class
// pattern: a root class with a property of every kind, message handlers and events.
#pragma once

#include "TestSupport.h"

#include "CF/ArrayProperty.h"
#include "CF/MetaData.h"
#include "CF/ReflectedClass.h"
#include "Math/Color.h"
#include "Math/Mat4.h"
#include "Math/Vec2.h"
#include "Math/Vec3.h"
#include "Math/Vec4.h"
#include "Msg/Message.h"
#include "System/ManagedPointer.h"
#include "System/TString.h"
#include "System/TVector.h"

#include <cstdint>

namespace PropTest
{

// The fixed underlying type keeps a mode at four bytes. The values are registered by name in
// RegisterTestClasses, so the two lists must change together.
enum GadgetMode : std::int32_t
{
    Mode_Idle = 0,
    Mode_Run = 1,
    Mode_Fly = 2
};
// Used twice, when the enum is registered and in the meta data of Gadget's "Mode"; both must name
// the same id for the value names to be found.
constexpr System::ClassId GadgetModeEnumId = 0x7E57E001;

enum Messages : unsigned
{
    MSG_Ping = 1,
    MSG_Reset = 2,
    // None of the classes below registers a response to this one, whereas Gadget responds to the
    // other two.
    MSG_Unhandled = 3
};

// Registers every class below (and the "GadgetMode" enum).
void RegisterTestClasses();

// Embedded in a Gadget.
class Settings : public CF::IPropContainer
{
    CF_DECLARE_CLASS(Settings, CF::IPropContainer, 0x7E570010)
public:
    // Getters return a const reference and setters take one, for plain integers as well, so that
    // accessor pairs have the same shape whatever the property's type.
    const int& GetVolume() const { return m_Volume; }
    void SetVolume(const int& volume) { m_Volume = volume; }

private:
    int m_Volume = 0;
};

// A new property takes a member, an accessor pair here and a line in Describe, which holds its
// name, kind and default. The members start at neutral values, mostly unlike the declared
// defaults, so the two can be told apart.
class Gadget : public CF::IPropContainer
{
    CF_DECLARE_CLASS(Gadget, CF::IPropContainer, 0x7E570001)
public:
    const bool& GetActive() const { return m_Active; }
    void SetActive(const bool& active) { m_Active = active; }
    const int& GetCount() const { return m_Count; }
    void SetCount(const int& count) { m_Count = count; }
    const GadgetMode& GetMode() const { return m_Mode; }
    void SetMode(const GadgetMode& mode) { m_Mode = mode; }
    const unsigned& GetFlags() const { return m_Flags; }
    void SetFlags(const unsigned& flags) { m_Flags = flags; }
    const float& GetSpeed() const { return m_Speed; }
    void SetSpeed(const float& speed) { m_Speed = speed; }
    const System::ClassId& GetKind() const { return m_Kind; }
    void SetKind(const System::ClassId& kind) { m_Kind = kind; }
    const System::EntityId& GetTarget() const { return m_Target; }
    void SetTarget(const System::EntityId& target) { m_Target = target; }
    const Math::Color& GetTint() const { return m_Tint; }
    void SetTint(const Math::Color& tint) { m_Tint = tint; }
    const Math::Vec2& GetOffset() const { return m_Offset; }
    void SetOffset(const Math::Vec2& offset) { m_Offset = offset; }
    const Math::Vec3& GetPosition() const { return m_Position; }
    void SetPosition(const Math::Vec3& position) { m_Position = position; }
    const Math::Vec4& GetPlane() const { return m_Plane; }
    void SetPlane(const Math::Vec4& plane) { m_Plane = plane; }
    const Math::Mat4& GetTransform() const { return m_Transform; }
    void SetTransform(const Math::Mat4& transform) { m_Transform = transform; }
    const System::TString& GetName() const { return m_Name; }
    void SetName(const System::TString& name) { m_Name = name; }
    const System::ManagedPointer<FakeMesh>& GetMesh() const { return m_Mesh; }
    void SetMesh(const System::ManagedPointer<FakeMesh>& mesh) { m_Mesh = mesh; }
    const Settings& GetSettings() const { return m_Settings; }
    // Copies into the embedded object instead of replacing it, so a reference obtained from
    // GetSettings keeps referring to the same object.
    void SetSettings(const Settings& settings) { m_Settings.CopyFrom(settings); }
    // The child is owned: setting another destroys the one before.
    Gadget* const& GetChild() const { return m_Child; }
    void SetChild(Gadget* const& child);

    void OnPing(System::EntityId sender, const Msg::Message& message);
    void OnReset(System::EntityId sender, const Msg::Message& message);

    // Entries are in the order the handlers ran. No handler empties the list, so a test that
    // reuses a gadget finds the earlier entries first.
    System::TVector<System::TString> Handled; // handler name and sender, per message

private:
    // The declared default is true; likewise the count below starts at 0 against 3, the mode at
    // Mode_Idle against Mode_Run and the speed at 0 against 1.5.
    bool m_Active = false;
    int m_Count = 0;
    GadgetMode m_Mode = Mode_Idle;
    unsigned m_Flags = 0;
    float m_Speed = 0.0f;
    System::ClassId m_Kind = 0;
    System::EntityId m_Target = 0;
    // This and the other math members have no initialiser here: they start as their own default
    // constructors leave them.
    Math::Color m_Tint;
    Math::Vec2 m_Offset;
    Math::Vec3 m_Position;
    Math::Vec4 m_Plane;
    Math::Mat4 m_Transform;
    System::TString m_Name;
    System::ManagedPointer<FakeMesh> m_Mesh;
    Settings m_Settings;
    // Null means no child. Assign it through SetChild, since a direct write would skip destroying
    // the previous one.
    Gadget* m_Child = nullptr;
};

// Declares "Count" again (its own), a text, a handler that hides Gadget's and an event.
class Widget : public Gadget
{
    CF_DECLARE_CLASS(Widget, Gadget, 0x7E570002)
public:
    // Named apart from Gadget's GetCount, which stays callable on a Widget and returns the other
    // count.
    const int& GetWidgetCount() const { return m_WidgetCount; }
    void SetWidgetCount(const int& count) { m_WidgetCount = count; }
    const System::TString& GetLabel() const { return m_Label; }
    void SetLabel(const System::TString& label) { m_Label = label; }

    // Answers MSG_Reset, the same message as Gadget's OnReset, under a different name; it
    // overrides nothing in the C++ sense.
    void OnWidgetReset(System::EntityId sender, const Msg::Message& message);

private:
    int m_WidgetCount = 0;
    System::TString m_Label;
};

// Its class meta data forbids copies; a class below allows them, without effect.
class Locked : public Gadget
{
    CF_DECLARE_CLASS(Locked, Gadget, 0x7E570003)
};

// Declares the opposite of Locked's copy setting, which makes it the case for checking that a
// derived class cannot lift the ban.
class LockedChild : public Locked
{
    CF_DECLARE_CLASS(LockedChild, Locked, 0x7E570004)
};

class AbstractThing : public CF::IPropContainer
{
    CF_DECLARE_ABSTRACT_CLASS(AbstractThing, CF::IPropContainer, 0x7E570005)
public:
    // Being pure virtual, it keeps the class from being instantiated, in line with the abstract
    // form of the declaring macro.
    virtual int Answer() const = 0;
};

// Holds an array property.
class Shelf : public CF::IPropContainer
{
    CF_DECLARE_CLASS(Shelf, CF::IPropContainer, 0x7E570007)
public:
    const CF::ArrayOfInts& GetItems() const { return m_Items; }
    // The shelf keeps an array of its own and fills it from the argument.
    void SetItems(const CF::ArrayOfInts& items) { m_Items.CopyFrom(items); }

private:
    CF::ArrayOfInts m_Items;
};

} // namespace PropTest
