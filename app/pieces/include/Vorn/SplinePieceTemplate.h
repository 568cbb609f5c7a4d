// A kind of spline ground: thickness, depth, friction and killing of the ground, the border models bent
// along its spline and the material that fills a closed one. Templates are object templates (".tpl") of
// this class, never placed in levels. LoadAll files them at start-up, after the object templates are
// loaded, in the catalogue "SplineTemplates", registered as an enumeration of their display names; a
// spline piece finds its template by display name. The template factory owns the template objects.
#pragma once

#include "CF/ReflectedClass.h"
#include "System/TString.h"

#include <cstdint>

namespace Vorn
{

class SplinePieceTemplate : public CF::IPropContainer
{
    CF_DECLARE_CLASS(SplinePieceTemplate, CF::IPropContainer, 0x513FC10B)

public:
    static constexpr std::uint32_t EnumId = 0x52CB01DE;
    // The most border models a template gives; a larger stored count counts as this.
    static constexpr int MaxModels = 10;

    // Files every template of this class held by the template factory, in the order of its map, with
    // ids from 0; templates sharing a display name are all filed. Replaces what an earlier call filed.
    static void LoadAll();
    // The template of a display name of the enumeration. A name it lacks is warned about and gives the
    // template of id 0; with no template filed at all, a built-in one with the defaults. Never null;
    // the template lives until the templates are cleared.
    static const SplinePieceTemplate* FindByEnumName(const System::TString& name);

    // The filled pattern when asked for and not empty, else the plain one.
    const System::TString& GetModelNameTemplate(bool filled) const;
    // NumModelsFilled or NumModels, at most MaxModels.
    int GetModelCount(bool filled) const;

    const System::TString& GetDisplayName() const { return m_DisplayName; }
    void SetDisplayName(const System::TString& name) { m_DisplayName = name; }
    const float& GetThickness() const { return m_Thickness; }
    void SetThickness(const float& thickness) { m_Thickness = thickness; }
    const float& GetDepth() const { return m_Depth; }
    void SetDepth(const float& depth) { m_Depth = depth; }
    const float& GetFriction() const { return m_Friction; }
    void SetFriction(const float& friction) { m_Friction = friction; }
    const float& GetSegmentLength() const { return m_SegmentLength; }
    void SetSegmentLength(const float& length) { m_SegmentLength = length; }
    const System::TString& GetModelNameTemplateProperty() const { return m_ModelNameTemplate; }
    void SetModelNameTemplate(const System::TString& pattern) { m_ModelNameTemplate = pattern; }
    const System::TString& GetModelNameTemplateFilled() const { return m_ModelNameTemplateFilled; }
    void SetModelNameTemplateFilled(const System::TString& pattern) { m_ModelNameTemplateFilled = pattern; }
    const int& GetNumModels() const { return m_NumModels; }
    void SetNumModels(const int& count) { m_NumModels = count; }
    const int& GetNumModelsFilled() const { return m_NumModelsFilled; }
    void SetNumModelsFilled(const int& count) { m_NumModelsFilled = count; }
    const bool& GetMirrorAllowed() const { return m_MirrorAllowed; }
    void SetMirrorAllowed(const bool& allowed) { m_MirrorAllowed = allowed; }
    const bool& GetSymmetricalCollision() const { return m_SymmetricalCollision; }
    void SetSymmetricalCollision(const bool& symmetrical) { m_SymmetricalCollision = symmetrical; }
    const bool& GetKills() const { return m_Kills; }
    void SetKills(const bool& kills) { m_Kills = kills; }
    const System::TString& GetClosedSplineFillMaterial() const { return m_ClosedSplineFillMaterial; }
    void SetClosedSplineFillMaterial(const System::TString& name) { m_ClosedSplineFillMaterial = name; }

private:
    System::TString m_DisplayName;
    float m_Thickness = 2.0f;
    float m_Depth = 14.0f;
    float m_Friction = 200.0f;
    float m_SegmentLength = 3.0f;
    System::TString m_ModelNameTemplate;
    System::TString m_ModelNameTemplateFilled;
    int m_NumModels = 3;
    int m_NumModelsFilled = 3;
    bool m_MirrorAllowed = true;
    bool m_SymmetricalCollision = false;
    bool m_Kills = false;
    System::TString m_ClosedSplineFillMaterial;
};

} // namespace Vorn
