/*
 * Shows a talk bubble at a fixed screen position together with an animated speaker in a 3D window.
 * The window and the models are static and shared by the actions of this class, so they are made
 * on demand, reused, and freed together by ReleaseSpeakers. Execute puts the model into the
 * window, opens the bubble and then adds the window to the widget manager; CloseBubble takes the
 * window out again. m_Talking marks the action whose bubble is open and keeps an idle one from
 * removing the window. When a template is missing, the bubble appears without a speaker.
 */
#include "Vorn/SATalkGlobal.h"

#include "CF/ClassFactory.h"
#include "CF/MetaData.h"
#include "CF/TemplateFactory.h"
#include "Entities/AnimatedActor.h"
#include "Math/Mat4.h"
#include "New3D/DX8DisplayManager.h"
#include "New3D/LodContainer.h"
#include "New3D/MeshInstance.h"
#include "System/Log.h"
#include "UI/WidgetManager.h"
#include "UI/Window3D.h"
#include "Vorn/Game.h"
#include "Vorn/GameManager.h"
#include "Vorn/Piece.h"
#include "Vorn/SharedConstants.h"

#include <cstdlib>

namespace Vorn
{

namespace
{

const char* const SpeakerWidgetTemplate = "SATalkSpeakerWidget";
const char* const SpeakerWidgetName = "SATalkSpeaker";
const char* const SpeakerSkin = "SATalkGlobal";
// Execute picks an entry with rand() % 4, so the number of entries and that divisor have to change
// together.
const char* const SpeakerAnimations[] = {"sign", "talk", "talk2", "talk3"};
const Math::Vec2 SmallScreenSpeakerSize(0.35f, 0.4f);
const Math::Vec2 SmallScreenSpeakerLandscape(0.0f, -0.5f);
const Math::Vec2 SmallScreenSpeakerPortrait(0.0f, -0.65f);
const Math::Vec2 SmallScreenTipFromReference(0.25f, -0.28f);

// The object made from the template when it is of the class; else none, with a WARNING (an object of
// another class is destroyed).
template <typename T> T* CreateFromTemplate(const System::TString& templateName)
{
    CF::IPropContainer* object = CF::TemplateFactory::Inst().Create(templateName);
    if (!object)
    {
        Tprintf("WARNING> No template '%s': the global talk goes without it\n", templateName.c_str());
        return nullptr;
    }
    // The static_cast below does no check of its own, so the class has to be proved here first.
    if (!CF::ClassFactory::Inst().InheritsFrom(object->GetClassId(), T::StaticClassId))
    {
        Tprintf("WARNING> The template '%s' is not a %s: the global talk goes without it\n",
                templateName.c_str(), T::GetClassDescriptorStatic()->GetName());
        object->Destruct(true);
        return nullptr;
    }
    return static_cast<T*>(object);
}

} // namespace

// Null until GetSpeakerWidget first succeeds, and null again after ReleaseSpeakers.
UI::Window3D* SATalkGlobal::s_SpeakerWidget = nullptr;
// Indexed by the speaker enum value; a null slot means that the model is not loaded, and
// LoadGlobalModels tries it again.
Entities::AnimatedActor* SATalkGlobal::s_GlobalModels[TGS_Last] = {};

CF_IMPLEMENT_CLASS_CUSTOM(SATalkGlobal, "SATalkGlobal", 1)
CF_GENERATE_SERIALIZE(SATalkGlobal)
CF_GENERATE_COPY_FROM(SATalkGlobal)

void SATalkGlobal::Describe(CF::ClassBuilder<SATalkGlobal>& c)
{
    using T = SATalkGlobal;
    const Math::Vec2 zero(0.0f, 0.0f), one(1.0f, 1.0f);
    c.Property<CF::PRT_Enum>("Speaker", &T::GetSpeaker, &T::SetSpeaker, TGS_Vorn)
        .AddMeta<CF::MetaEnumId>(SATalkGlobalSpeakerEnumId)
        .AddMeta<CF::MetaEditable>(System::TString("editable"),
                                   System::TString("#props:ScriptTalkGlobalSpeaker"));
    c.Property<CF::PRT_Vec2>("BubblePointScreenRefPos", &T::GetBubblePointScreenRefPos,
                             &T::SetBubblePointScreenRefPos, Math::Vec2(0.0f, 1.0f))
        .AddMeta<CF::MetaMinMaxVec2>(zero, one);
    c.Property<CF::PRT_Vec2>("BubblePointScreenPos", &T::GetBubblePointScreenPos, &T::SetBubblePointScreenPos,
                             Math::Vec2(0.3f, -0.19f))
        .AddMeta<CF::MetaMinMaxVec2>(zero, one);
    c.Response(Game::GameOverMessage, &T::onGameFinished_, "onGameFinished_");
    c.Response(Game::SuccessMessage, &T::onGameFinished_, "onGameFinished_");
    RegisterContainerChangedMessage(*m_EventTable);
}

SATalkGlobal::SATalkGlobal() : SATalk()
{
    CF::ClassLevel<SATalkGlobal>::ConstructDefaults(*this);
}

SATalkGlobal::SATalkGlobal(const SATalkGlobal& source) : SATalk(source)
{
    CF::ClassLevel<SATalkGlobal>::ConstructCopy(*this, source);
    // A copy starts idle. Were it to start as talking, Execute would return early and its bubble
    // would not open.
    m_Talking = false;
    // Cheap for later copies, because slots that are already filled are skipped.
    LoadGlobalModels();
    // Done after the properties are copied, so on a small screen the fixed tip position replaces
    // the one from the source.
    if (GameManager::Inst().IsSmallScreen())
        m_BubblePointScreenPos = SmallScreenTipFromReference;
}

// ---- the shared speakers

void SATalkGlobal::Init()
{
    GetSpeakerWidget();
    LoadGlobalModels();
}

// Creates the window on the first call and returns the same one afterwards. Null means the
// template could not be used; nothing is stored then, so the next call tries again.
UI::Window3D* SATalkGlobal::GetSpeakerWidget()
{
    if (s_SpeakerWidget)
        return s_SpeakerWidget;
    s_SpeakerWidget = CreateFromTemplate<UI::Window3D>(SpeakerWidgetTemplate);
    if (!s_SpeakerWidget)
        return nullptr;
    s_SpeakerWidget->SetName(SpeakerWidgetName);
    if (New3D::DX8DisplayManager* display = New3D::DX8DisplayManager::Inst())
        s_SpeakerWidget->Init3DScene(display->CreateDisplayList());
    s_SpeakerWidget->ViewEntity().SetPosition(TalkSpeakerViewPosition);
    return s_SpeakerWidget;
}

void SATalkGlobal::LoadGlobalModels()
{
    for (int speaker = 0; speaker < TGS_Last; ++speaker)
    {
        if (s_GlobalModels[speaker])
            continue;
        const System::TString name = GetModelTemplateName(speaker);
        Tprintf("Loading SATalk global model: \"%s\"\n", name.c_str());
        Entities::AnimatedActor* model = CreateFromTemplate<Entities::AnimatedActor>(name);
        // The slot stays null, and Execute then talks without a speaker window.
        if (!model)
            continue;
        model->OnInitialized();
        model->SetTransform(Math::Mat4::Identity);
        model->SetPosition(TalkSpeakerModelPosition);
        // The skin is set only when the mesh has a LOD container that lists it; otherwise the
        // model keeps the skin it came with.
        if (New3D::MeshInstance* mesh = model->GetModel().Get())
            if (const New3D::LodContainer* container = mesh->GetLodContainer())
                if (Piece::FindSkinIndex(container->GetMaterialSkins(), SpeakerSkin) >= 0)
                    mesh->SetSkinName(SpeakerSkin);
        s_GlobalModels[speaker] = model;
    }
}

System::TString SATalkGlobal::GetModelTemplateName(int speaker)
{
    return speaker == TGS_Vorn ? System::TString("SATalkVorn") : System::TString();
}

Entities::AnimatedActor* SATalkGlobal::GetGlobalModel(int speaker)
{
    // The range test keeps a speaker value outside 0 to TGS_Last - 1 from reading past the array.
    return speaker >= 0 && speaker < TGS_Last ? s_GlobalModels[speaker] : nullptr;
}

// The window goes first: it leaves the widget manager, lets go of the model and is destroyed
// before the models are. The pointers are set to null, so a second call does nothing and a later
// Init can load everything anew.
void SATalkGlobal::ReleaseSpeakers()
{
    if (s_SpeakerWidget)
    {
        if (UI::WidgetManager* widgets = UI::WidgetManager::Inst())
            widgets->RemoveWidget(s_SpeakerWidget, false);
        s_SpeakerWidget->SetEntity(nullptr);
        s_SpeakerWidget->Destruct(true);
        s_SpeakerWidget = nullptr;
    }
    for (Entities::AnimatedActor*& model : s_GlobalModels)
    {
        if (model)
            model->Destruct(true);
        model = nullptr;
    }
}

// ---- talking

void SATalkGlobal::Execute(ScriptPiece* source)
{
    ScriptAction::Execute(source);
    // A repeated trigger during an open talk stops here, so the animation and the bubble are not
    // started again.
    if (!CanShowBubble() || m_Talking)
        return;
    m_Talking = true;
    Entities::AnimatedActor* model = GetGlobalModel(m_Speaker);
    if (model)
        model->PlayAnimation(SpeakerAnimations[std::rand() % 4], 0.0f);
    // Without a model the window is not even requested, which also skips the size and position set
    // below.
    UI::Window3D* widget = model ? GetSpeakerWidget() : nullptr;
    if (widget)
    {
        widget->SetEntity(model);
        if (GameManager::Inst().IsSmallScreen())
        {
            // Size and position are set on each talk because the screen may have been turned since
            // the last one. A missing widget manager counts as landscape.
            widget->SetSize(SmallScreenSpeakerSize);
            const UI::WidgetManager* widgets = UI::WidgetManager::Inst();
            widget->SetPosition(widgets && !widgets->IsLandscape() ? SmallScreenSpeakerPortrait
                                                                   : SmallScreenSpeakerLandscape);
        }
    }
    ShowBubble();
    // Closing another global talk in ShowBubble took the shared window away.
    if (widget)
        if (UI::WidgetManager* widgets = UI::WidgetManager::Inst())
            widgets->AddWidget(widget);
}

void SATalkGlobal::CloseBubble()
{
    SATalk::CloseBubble();
    // The window is shared, so an action that is not talking must leave it alone; it may be
    // showing the speaker of another one.
    if (!m_Talking)
        return;
    if (s_SpeakerWidget)
        if (UI::WidgetManager* widgets = UI::WidgetManager::Inst())
            widgets->RemoveWidget(s_SpeakerWidget, false);
    m_Talking = false;
}

void SATalkGlobal::PlaceBubble(float /*dt*/)
{
    UI::Widget* bubble = GetBubbleWidget();
    if (!bubble)
        return;
    bubble->SetScreenPosition(m_BubblePointScreenRefPos);
    const Math::Vec2 size = bubble->GetSize();
    // Subtracting the size scaled by GetBubblePointPos puts the bubble's tip, not the widget's
    // origin, at m_BubblePointScreenPos. With a point position of zero nothing is subtracted and
    // the two coincide.
    bubble->SetPosition(m_BubblePointScreenPos - size * GetBubblePointPos());
}

} // namespace Vorn
