/*
 * Describes the shared reflected classes to the class system: properties with accessors and
 * defaults, message responses, events and meta data. RegisterTestClasses has to run before a test
 * relies on these classes or on the names of the GadgetMode values. Each Describe hands
 * member-function pointers to its builder, so a property is tied to its getter and setter,
 * including what a setter does besides storing. The message handlers only append a line to
 * Handled, from which a test reads which of them ran.
 */
#include "TestClasses.h"

#include "System/EnumsManager.h"

namespace PropTest
{

void RegisterTestClasses()
{
    // The 3 counts the name and value pairs that follow; a further mode needs its own pair and a
    // higher count.
    System::EnumsManager::Inst().RegisterEnum("GadgetMode", GadgetModeEnumId, 3, "Mode_Idle", Mode_Idle,
                                              "Mode_Run", Mode_Run, "Mode_Fly", Mode_Fly);
    Widget::RegClass();
    LockedChild::RegClass();
    AbstractThing::RegClass();
    Shelf::RegClass();
}

CF_IMPLEMENT_CLASS(Settings, "Settings", 1)

void Settings::Describe(CF::ClassBuilder<Settings>& c)
{
    // The default of 5 differs from the member's initial 0, so a test can tell whether the
    // declared default was applied.
    c.Property<CF::PRT_Int>("Volume", &Settings::GetVolume, &Settings::SetVolume, 5);
}

CF_IMPLEMENT_CLASS(Gadget, "Gadget", 2)

void Gadget::Describe(CF::ClassBuilder<Gadget>& c)
{
    c.Property<CF::PRT_Bool>("Active", &Gadget::GetActive, &Gadget::SetActive, true);
    c.Property<CF::PRT_Int>("Count", &Gadget::GetCount, &Gadget::SetCount, 3);
    // The enum id links the property to the names registered above, where the default, 1, is
    // "Mode_Run".
    c.Property<CF::PRT_Enum>("Mode", &Gadget::GetMode, &Gadget::SetMode, Mode_Run)
        .AddMeta<CF::MetaEnumId>(GadgetModeEnumId);
    c.Property<CF::PRT_UInt>("Flags", &Gadget::GetFlags, &Gadget::SetFlags, 0x10u);
    // The range 0 to 10 is meta data only: SetSpeed stores what it is given, so 12 stays 12.
    c.Property<CF::PRT_Float>("Speed", &Gadget::GetSpeed, &Gadget::SetSpeed, 1.5f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10.0f)
        .AddMeta<CF::MetaEditable>("editable", "true")
        .AddMeta<CF::MetaEditable>("displayvalue", "#props:speed");
    c.Property<CF::PRT_ClassId>("Kind", &Gadget::GetKind, &Gadget::SetKind, Settings::StaticClassId);
    c.Property<CF::PRT_EntityId>("Target", &Gadget::GetTarget, &Gadget::SetTarget);
    c.Property<CF::PRT_Color>("Tint", &Gadget::GetTint, &Gadget::SetTint,
                              Math::Color(1.0f, 0.5f, 0.25f, 1.0f));
    c.Property<CF::PRT_Vec2>("Offset", &Gadget::GetOffset, &Gadget::SetOffset);
    c.Property<CF::PRT_Vec3>("Position", &Gadget::GetPosition, &Gadget::SetPosition,
                             Math::Vec3(1.0f, 2.0f, 3.0f));
    c.Property<CF::PRT_Vec4>("Plane", &Gadget::GetPlane, &Gadget::SetPlane);
    c.Property<CF::PRT_Mat4>("Transform", &Gadget::GetTransform, &Gadget::SetTransform);
    c.Property<CF::PRT_String>("Name", &Gadget::GetName, &Gadget::SetName, "gadget");
    c.Property<CF::PRT_ManagedPtr>("Mesh", &Gadget::GetMesh, &Gadget::SetMesh);
    c.Property<CF::PRT_PropContainer>("Settings", &Gadget::GetSettings, &Gadget::SetSettings);
    c.Property<CF::PRT_PropContainerPtr>("Child", &Gadget::GetChild, &Gadget::SetChild);

    c.Response(MSG_Ping, &Gadget::OnPing, "OnPing");
    c.Response(MSG_Reset, &Gadget::OnReset, "OnReset");
    c.Event(100, "Opened");
}

void Gadget::SetChild(Gadget* const& child)
{
    // Setting the child already held must change nothing: going on would destroy it and then keep
    // a pointer to the destroyed object.
    if (child == m_Child)
        return;
    // A null argument passes through here too: it destroys the current child and leaves the gadget
    // without one.
    if (m_Child)
        m_Child->Destruct(true);
    m_Child = child;
}

void Gadget::OnPing(System::EntityId sender, const Msg::Message&)
{
    // A message from sender 7 adds "OnPing 7".
    Handled.push_back("OnPing " + System::TString::FromUInt(sender));
}

void Gadget::OnReset(System::EntityId sender, const Msg::Message&)
{
    Handled.push_back("OnReset " + System::TString::FromUInt(sender));
}

CF_IMPLEMENT_CLASS(Widget, "Widget", 1)

void Widget::Describe(CF::ClassBuilder<Widget>& c)
{
    // Shares its name with Gadget's "Count" but not its storage or default: 7 here, 3 there.
    c.Property<CF::PRT_Int>("Count", &Widget::GetWidgetCount, &Widget::SetWidgetCount, 7);
    c.Property<CF::PRT_String>("Label", &Widget::GetLabel, &Widget::SetLabel, "widget");
    c.Response(MSG_Reset, &Widget::OnWidgetReset, "OnWidgetReset");
    c.Event(101, "Closed");
    c.ClassMeta<CF::MetaEditable>("gizmo", "move");
}

void Widget::OnWidgetReset(System::EntityId sender, const Msg::Message&)
{
    // Handled is inherited from Gadget, so the prefix is what tells this handler's entries from
    // those of OnReset.
    Handled.push_back("OnWidgetReset " + System::TString::FromUInt(sender));
}

CF_IMPLEMENT_CLASS(Locked, "Locked", 1)

void Locked::Describe(CF::ClassBuilder<Locked>& c)
{
    c.ClassMeta<CF::MetaCanBeCopied>(false);
}

CF_IMPLEMENT_CLASS(LockedChild, "LockedChild", 1)

void LockedChild::Describe(CF::ClassBuilder<LockedChild>& c)
{
    c.ClassMeta<CF::MetaCanBeCopied>(true);
}

CF_IMPLEMENT_ABSTRACT_CLASS(AbstractThing, "AbstractThing", 1)

void AbstractThing::Describe(CF::ClassBuilder<AbstractThing>&) {}

CF_IMPLEMENT_CLASS(Shelf, "Shelf", 1)

void Shelf::Describe(CF::ClassBuilder<Shelf>& c)
{
    // SetItems does not consult this range; it is only attached to the property.
    c.Property<CF::PRT_PropContainer>("Items", &Shelf::GetItems, &Shelf::SetItems)
        .AddMeta<CF::MetaMinMaxInt>(0, 5);
}

} // namespace PropTest
