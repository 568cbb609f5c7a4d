#include "support/PieceRig.h"

#include "CF/ClassFactory.h"
#include "Math/Mat4.h"
#include "New3D/MeshFormat.h"
#include "System/FourCC.h"
#include "Vorn/Enumerations.h"
#include "Vorn/PieceSkin.h"

#include <cstdarg>
#include <cstdio>

namespace PieceTest
{

namespace
{

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    char text[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

} // namespace

CF_IMPLEMENT_CLASS(TestPiece, "TestPiece", 1)

void TestPiece::Describe(CF::ClassBuilder<TestPiece>&) {}

CueSoundManager& CueSoundManager::Install()
{
    // The audio closes with the old manager, so it goes before the new one opens it again.
    if (Sound::ISoundManager* previous = Sound::ISoundManager::Inst())
    {
        Sound::ISoundManager::RegisterInstance(nullptr);
        delete previous;
    }
    auto* manager = new CueSoundManager;
    Sound::ISoundManager::RegisterInstance(manager);
    return *manager;
}

System::EntityId CueSoundManager::LoadAndInstanciateBlocking(const System::TString& name, unsigned,
                                                             System::ClassId)
{
    const System::EntityId id = name.find("missing") == System::TString::npos ? m_NextId++ : 0;
    if (id != 0)
        ++LiveInstances;
    Calls.push_back(Format("load(%s)=%u", name.c_str(), static_cast<unsigned>(id)));
    return id;
}

void CueSoundManager::RemoveInstance(System::EntityId id)
{
    --LiveInstances;
    Calls.push_back(Format("remove(%u)", static_cast<unsigned>(id)));
}

int CueSoundManager::PlaySound(System::EntityId id, float volume, float pan, float pitch, bool loop,
                               int channel, bool)
{
    Calls.push_back(
        Format("play(%u,%g,%g,%g,%d,%d)", static_cast<unsigned>(id), volume, pan, pitch, loop, channel));
    return NextChannel;
}

void CueSoundManager::SetVolume(int channel, float volume)
{
    Calls.push_back(Format("volume(%d,%g)", channel, volume));
}

void CueSoundManager::SetPitch(int channel, float pitch)
{
    Calls.push_back(Format("pitch(%d,%g)", channel, pitch));
}

void CueSoundManager::StopChannel(int channel)
{
    Calls.push_back(Format("stop(%d)", channel));
}

PieceRig::PieceRig()
{
    Vorn::RegisterEnumerations();
    Vorn::RegisterPieceSkinEnum();
    Entities::Camera::RegClass();
    TestPiece::RegClass();
    CF::ClassFactory::Inst().BuildInheritanceTable();
    m_Sounds = &CueSoundManager::Install();
    MeshWriter::LevelDesc post = EntityTest::RigidLevel(0.0f);
    Math::Mat4 lamp;
    lamp.SetPosition(Math::Vec3(3.0f, 4.0f, 0.0f));
    post.tags.push_back(New3D::MeshTagRecord{lamp, System::FourCC("LAMP"), 0});
    WriteLodSet("post", {post});
}

TestPiece* PieceRig::NewPiece()
{
    return static_cast<TestPiece*>(TestPiece::Inst());
}

TestPiece* PieceRig::AddPiece(TestPiece* piece, System::EntityId id, const std::string& model)
{
    piece->SetId(id);
    if (!model.empty())
        piece->SetModel(System::TString(model));
    Manager().Register(piece, true, CF::LoadingSessionHolder(), true, 0);
    Manager().Flush();
    return piece;
}

Entities::Camera* PieceRig::AddCamera(float height)
{
    auto* camera = static_cast<Entities::Camera*>(Entities::Camera::Inst());
    camera->SetId(Manager().GenerateUniqueEntityId(1));
    camera->SetPosition(Math::Vec3(0.0f, 0.0f, height));
    Manager().Register(camera, true, CF::LoadingSessionHolder(), true, 0);
    Manager().Flush();
    return camera;
}

} // namespace PieceTest
