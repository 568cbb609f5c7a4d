// One loaded object template (a ".tpl" file): its parent (a template or a class), its
// file, its id, its editor data when asked for, and its prototype instance once built.
// The template factory owns every TemplateInfo, and each owns its instance and editor
// data.
#pragma once

#include "Math/Vec3.h"
#include "System/EntityId.h"
#include "System/TString.h"

namespace CF
{

class ClassDescriptor;
class IPropContainer;

class TemplateInfo
{
public:
    // What the level editor shows of a template.
    class MetaInfo
    {
    public:
        // Bit 0 of the flags: the template's pieces cannot be linked.
        static constexpr unsigned Unlinkable = 1;

        const Math::Vec3& GetInstOffset() const { return m_InstOffset; }
        void SetInstOffset(const Math::Vec3& offset) { m_InstOffset = offset; }
        const Math::Vec3& GetMin() const { return m_Min; }
        void SetMin(const Math::Vec3& min) { m_Min = min; }
        const Math::Vec3& GetMax() const { return m_Max; }
        void SetMax(const Math::Vec3& max) { m_Max = max; }
        unsigned GetFlags() const { return m_Flags; }
        void SetFlags(unsigned flags) { m_Flags = flags; }
        const System::TString& GetCategory() const { return m_Category; }
        void SetCategory(const System::TString& category) { m_Category = category; }
        const System::TString& GetImage() const { return m_Image; }
        void SetImage(const System::TString& image) { m_Image = image; }
        const System::TString& GetModel() const { return m_Model; }
        void SetModel(const System::TString& model) { m_Model = model; }
        const System::TString& GetName() const { return m_Name; }
        void SetName(const System::TString& name) { m_Name = name; }

    private:
        Math::Vec3 m_InstOffset;
        Math::Vec3 m_Min{-0.1f, -0.1f, -0.1f};
        Math::Vec3 m_Max{0.1f, 0.1f, 0.1f};
        unsigned m_Flags = 0;
        System::TString m_Category;
        System::TString m_Image;
        System::TString m_Model;
        System::TString m_Name;
    };

    TemplateInfo() = default;
    // Destroys the instance and the editor data.
    ~TemplateInfo();
    TemplateInfo(const TemplateInfo&) = delete;
    TemplateInfo& operator=(const TemplateInfo&) = delete;

    const System::TString& GetParentName() const { return m_ParentName; }
    void SetParentName(const System::TString& name) { m_ParentName = name; }
    const System::TString& GetFilename() const { return m_Filename; }
    void SetFilename(const System::TString& filename) { m_Filename = filename; }
    System::EntityId GetId() const { return m_Id; }
    void SetId(System::EntityId id) { m_Id = id; }
    // Null unless editor data was asked for.
    MetaInfo* GetInfo() const { return m_Info; }
    // Takes ownership, destroying the editor data held before.
    void SetInfo(MetaInfo* info);
    // Set when the parent is a template.
    TemplateInfo* GetTemplateParent() const { return m_TemplateParent; }
    void SetTemplateParent(TemplateInfo* parent) { m_TemplateParent = parent; }
    // Set when the parent is a class (and no template bears its name).
    const ClassDescriptor* GetClassParent() const { return m_ClassParent; }
    void SetClassParent(const ClassDescriptor* parent) { m_ClassParent = parent; }

    // The prototype, null until built.
    IPropContainer* GetInst() const { return m_Inst; }
    // Takes ownership, destroying the instance held before.
    void SetInst(IPropContainer* instance);
    bool CanBeInstanciated() const { return m_Inst != nullptr; }
    void DeleteInst() { SetInst(nullptr); }

private:
    System::TString m_ParentName;
    System::TString m_Filename;
    System::EntityId m_Id = 0;
    MetaInfo* m_Info = nullptr;
    TemplateInfo* m_TemplateParent = nullptr;
    const ClassDescriptor* m_ClassParent = nullptr;
    IPropContainer* m_Inst = nullptr;
};

} // namespace CF
