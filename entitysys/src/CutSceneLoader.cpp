// Reading cut-scene files: every value is the text of the one element an absolute path finds.
#include "Anim/AnimGroup.h"
#include "Anim/AnimationManager.h"
#include "CF/StringConverter.h"
#include "CF/XMLStream.h"
#include "Entities/CutScene.h"
#include "New3D/MeshManager.h"
#include "System/FileAccessor.h"
#include "System/IDataStream.h"
#include "System/Log.h"
#include "XPath/Processor.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace Entities
{

namespace
{

// The queries of one document share the index of its numbered children: the actors and events are
// read by number.
System::TString Text(const TiXmlNode* context, const System::TString& path, XPath::ChildIndex& index)
{
    return XPath::Processor(context, path.c_str(), &index).GetText(System::TString());
}

int Count(const TiXmlNode* context, const System::TString& path, XPath::ChildIndex& index)
{
    // Wraps the path in the XPath function, so "/CUTSCENE/ACTOR" is evaluated as
    // "count(/CUTSCENE/ACTOR)".
    return XPath::Processor(context, ("count(" + path + ")").c_str(), &index).GetInteger();
}

// As the object formats read integers: atol held to 32 bits.
int ReadInteger(const System::TString& text)
{
    int value = 0;
    CF::StringConverter::ToVal(text, &value, CF::StringConverter::Tag<CF::PRT_Int>(nullptr));
    return value;
}

// "true", "on" or "yes" in any case, or exactly "1".
bool ReadBoolean(const System::TString& text, bool fallback)
{
    // The fallback serves missing or empty text only; any other unrecognised word reads as false.
    if (text.empty())
        return fallback;
    System::TString lower = text;
    for (char& c : lower)
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return text == "1" || lower == "true" || lower == "on" || lower == "yes";
}

// Sixteen numbers, row by row; those the text does not give keep the matrix's values.
void ReadMatrix(const System::TString& text, Math::Mat4& matrix)
{
    float v[16];
    const int read = std::sscanf(text.c_str(), "(%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f)", &v[0],
                                 &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10],
                                 &v[11], &v[12], &v[13], &v[14], &v[15]);
    // Scanning stops at the first value that does not match, so only the leading values are
    // stored; empty text gives a negative count and stores none. Value 7 goes to row 1, column 3.
    for (int i = 0; i < read; ++i)
        matrix(i / 4, i % 4) = v[i];
}

// Red, green, blue, alpha; those the text does not give keep the colour's values.
void ReadColor(const System::TString& text, Math::Color& color)
{
    float v[4];
    const int read = std::sscanf(text.c_str(), "(%f,%f,%f,%f)", &v[0], &v[1], &v[2], &v[3]);
    float* components[4] = {&color.r, &color.g, &color.b, &color.a};
    // For example, "(1,0.5)" sets red and green and leaves blue and alpha as they were.
    for (int i = 0; i < read; ++i)
        *components[i] = v[i];
}

// The match is exact, including case. An actor of unknown type gets -1 and is still added, but is
// never treated as a camera.
int ActorTypeOf(const System::TString& text)
{
    if (text == "camera")
        return CutScene::AT_Camera;
    if (text == "static")
        return CutScene::AT_Static;
    if (text == "animated")
        return CutScene::AT_Animated;
    return -1;
}

// An unknown type gives -1; the event keeps its place in the list and does nothing when it fires.
int EventTypeOf(const System::TString& text)
{
    if (text == "playeffect")
        return CutScene::ET_PlayEffect;
    if (text == "setcam")
        return CutScene::ET_SetCam;
    return -1;
}

} // namespace

// A file that cannot be opened is passed on as a null stream, so the previous cut-scene is cleared
// in that case too. The stream is closed over here and freed on return.
bool CutScene::LoadFrom(const System::TString& path)
{
    System::FileAccessor* files = System::FileAccessor::Inst();
    std::unique_ptr<System::IDataStream> stream(files ? files->Open(path, System::FileAccessor::Read)
                                                      : nullptr);
    return LoadFrom(stream.get());
}

// Rebuilds the whole cut-scene from the stream, which stays the caller's. It does not start
// playback. On failure it returns false and leaves the cut-scene cleared.
bool CutScene::LoadFrom(System::IDataStream* stream)
{
    Clear();
    if (!stream || !stream->IsOpen())
        return false;
    TiXmlDocument document;
    if (!CF::LoadFromStream(document, *stream))
    {
        Tprintf("ERROR> Couldn't parse XML cutscene file '%s'...\n", stream->GetName());
        return false;
    }
    const TiXmlNode* root = document.FirstChildElement();
    XPath::ChildIndex index;

    m_Name = Text(root, "/CUTSCENE/NAME", index);
    m_Soundtrack = Text(root, "/CUTSCENE/SOUNDTRACK", index);
    m_AnimBlock = Text(root, "/CUTSCENE/ANIMBLOCK", index);
    m_Loops = ReadInteger(Text(root, "/CUTSCENE/LOOPS", index));
    // The default goes in first because ReadColor overwrites only the components it finds.
    m_BGColor = DefaultBGColor;
    ReadColor(Text(root, "/CUTSCENE/BGCOLOR", index), m_BGColor);
    m_TimeScale = static_cast<float>(std::atof(Text(root, "/CUTSCENE/TIMESCALE", index).c_str()));
    ReadMatrix(Text(root, "/CUTSCENE/OFFSET", index), m_Offset);

    // Must come after the name is read, since the block is loaded under it and Clear unloads it by
    // it, and before the actors, which look up their animations in this group.
    Anim::AnimationManager::Inst().LoadBinaryFile(m_AnimBlock, m_Name, true, &m_AnimGroup, false, true);

    const int actors = Count(root, "/CUTSCENE/ACTOR", index);
    // XPath positions start at 1, so three actors are read as ACTOR[1] to ACTOR[3].
    for (int i = 1; i <= actors; ++i)
    {
        const System::TString path = TFormatString("/CUTSCENE/ACTOR[%d]", i);
        std::set<System::FourCC> hidden;
        const int tags = Count(root, path + "/HIDEMAT", index);
        for (int j = 1; j <= tags; ++j)
            hidden.insert(
                System::FourCC(Text(root, TFormatString("%s/HIDEMAT[%d]", path.c_str(), j), index).c_str()));
        // An actor without a BACKGROUND element counts as background, which puts it in Layer0 when
        // drawn.
        AddActor(Text(root, path + "/NAME", index), Text(root, path + "/TYPE", index),
                 Text(root, path + "/ANIMATION", index), Text(root, path + "/MODEL", index),
                 Text(root, path + "/OFFSET", index),
                 ReadBoolean(Text(root, path + "/BACKGROUND", index), true), hidden);
    }

    const int events = Count(root, "/CUTSCENE/EVENT", index);
    for (int k = 1; k <= events; ++k)
    {
        const System::TString path = TFormatString("/CUTSCENE/EVENT[%d]", k);
        // Absent parameters arrive as empty strings, so each event has all four.
        AddEvent(Text(root, path + "/TIME", index), Text(root, path + "/TYPE", index),
                 Text(root, path + "/PARAM[1]", index), Text(root, path + "/PARAM[2]", index),
                 Text(root, path + "/PARAM[3]", index), Text(root, path + "/PARAM[4]", index));
    }
    m_NextEvent = m_Events.empty() ? -1 : 0;
    // Update looks only at the next event and stops at the first that is not due, so the list must
    // be in order of time before playback.
    SortEvents();
    return true;
}

void CutScene::AddActor(const System::TString& name, const System::TString& type,
                        const System::TString& animation, const System::TString& model,
                        const System::TString& offset, bool background,
                        const std::set<System::FourCC>& hiddenMaterials)
{
    // Names are the keys by which events find actors; the first actor with a name is kept and
    // later ones are ignored.
    if (m_Actors.count(name) != 0)
        return;
    auto actor = std::make_unique<ActorInfo>();
    actor->m_Background = background;
    actor->m_Type = ActorTypeOf(type);
    actor->m_Name = name;
    actor->m_HiddenMaterials = hiddenMaterials;

    if (!animation.empty())
    {
        // A name the group lacks leaves the actor without animation.
        const Anim::AnimationContainer* container =
            Anim::AnimationManager::Inst().Query(animation, m_AnimGroup);
        actor->m_Anim = container ? container->GetAnim() : nullptr;
    }
    if (actor->m_Anim)
    {
        // Held until Clear: a reload of the block under this name must not free it.
        actor->m_Anim->AddRef();
        actor->m_Anim->SetCalculateOffset(false);
        if (actor->m_Type == AT_Camera)
            actor->m_Anim->SetBlending(false);
        // Frames to milliseconds: 60 frames at 30 a second last 2000 ms. The longest animation
        // sets the length of a pass, and shorter ones hold their last frame until it ends. Events
        // do not extend it.
        const float duration = actor->m_Anim->GetNumFrames() * 1000.0f / actor->m_Anim->GetFrameRate();
        m_Length = std::max(m_Length, duration);
    }

    ReadMatrix(offset, actor->m_Offset);
    // The same product as in SetOffset; the two must stay alike, or actors would jump when the
    // offset is next set.
    actor->m_BaseMatrix = actor->m_Offset * m_Offset;
    actor->m_Matrix = actor->m_BaseMatrix;

    New3D::MeshManager* meshes = New3D::MeshManager::Inst();
    if (!model.empty() && meshes)
    {
        actor->m_MeshInstance = meshes->LoadAndInstanciateBlocking(model, 0, 0);
        if (New3D::MeshInstance* instance = meshes->QueryInlined(actor->m_MeshInstance))
        {
            instance->SetBind();
            instance->GetTransforms()[0] = actor->m_BaseMatrix;
        }
        else
        {
            // An id that yields no instance is reset to 0, the mark of an actor without a mesh, so
            // Clear does not try to remove it.
            actor->m_MeshInstance = 0;
        }
    }
    m_Actors.emplace(name, std::move(actor));
}

void CutScene::AddEvent(const System::TString& time, const System::TString& type,
                        const System::TString& param1, const System::TString& param2,
                        const System::TString& param3, const System::TString& param4)
{
    Event event;
    // The file gives seconds and playback counts milliseconds: "1.5" becomes 1500.
    event.m_Time = static_cast<float>(std::atof(time.c_str())) * 1000.0f;
    event.m_Type = EventTypeOf(type);
    event.m_Params[0] = param1;
    event.m_Params[1] = param2;
    event.m_Params[2] = param3;
    event.m_Params[3] = param4;
    m_Events.push_back(event);
}

void CutScene::SortEvents()
{
    // A stable sort keeps events of equal time in file order, so of two camera changes at the same
    // moment the later one in the file takes effect.
    std::stable_sort(m_Events.begin(), m_Events.end(),
                     [](const Event& a, const Event& b) { return a.m_Time < b.m_Time; });
}

} // namespace Entities
