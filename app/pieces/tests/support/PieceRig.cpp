/*
 * Sets up the world the piece tests run in and puts pieces and cameras into it. The constructor
 * registers enumerations and classes, installs the sound manager and writes one model; only then
 * can the other methods create entities through the class factory.
 */
#include "support/PieceRig.h"

#include "CF/ClassFactory.h"
#include "Math/Mat4.h"
#include "New3D/MeshFormat.h"
#include "System/FourCC.h"
#include "Vorn/Enumerations.h"
#include "Vorn/PieceSkin.h"

namespace PieceTest
{

// The class describes no properties, so tests set InteractionType directly on the object.
CF_IMPLEMENT_CLASS(TestPiece, "TestPiece", 1)

void TestPiece::Describe(CF::ClassBuilder<TestPiece>&) {}

PieceRig::PieceRig()
{
    Vorn::RegisterEnumerations();
    Vorn::RegisterPieceSkinEnum();
    Entities::Camera::RegClass();
    TestPiece::RegClass();
    // Comes after the registrations above; a further class belongs before this call.
    CF::ClassFactory::Inst().BuildInheritanceTable();
    m_Sounds = &SoundTest::RecordingSoundManager::Install(SoundTest::RecordingSoundManager::Mode::Offline);
    MeshWriter::LevelDesc post = EntityTest::RigidLevel(0.0f);
    Math::Mat4 lamp;
    lamp.SetPosition(Math::Vec3(3.0f, 4.0f, 0.0f));
    post.tags.push_back(New3D::MeshTagRecord{lamp, System::FourCC("LAMP"), 0});
    WriteLodSet("post", {post});
}

// The caller has to register the piece or end it with Destruct.
TestPiece* PieceRig::NewPiece()
{
    return static_cast<TestPiece*>(TestPiece::Inst());
}

TestPiece* PieceRig::AddPiece(TestPiece* piece, System::EntityId id, const std::string& model)
{
    // The id and the model are set before Register, so the piece enters the manager complete.
    // Flush then works off the queue, and the piece is in place on return.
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
