/*
 * Extends the pieces' rig so that tests can build levels in code. The constructor registers the
 * level classes, writes two template files and loads them; the New functions then make pieces and
 * hand them out unregistered. Such pieces are the caller's to end, and the DestroyAll overloads do
 * that for whole lists.
 */
#include "support/LevelRig.h"

#include "CF/ClassFactory.h"
#include "CF/TemplateFactory.h"
#include "Math/Mat4.h"
#include "System/FileAccessor.h"
#include "Vorn/LevelProperties.h"
#include "Vorn/StartLevelPOI.h"
#include "support/FormatSupport.h"

#include <cstdint>

namespace EditorTest
{

namespace
{

void WriteTemplate(PieceTest::PieceRig& rig, const std::string& name, const std::string& parent,
                   const std::string& properties)
{
    // The properties go in unescaped, so they must already be well-formed; "crate" ends up in
    // templates/crate.tpl.
    const std::string text = "<Template parent=\"" + parent + "\">" + properties + "</Template>";
    rig.WriteFile("templates/" + name + ".tpl", std::vector<std::uint8_t>(text.begin(), text.end()));
}

PieceTest::TestPiece* Placed(CF::IPropContainer* object, System::EntityId id, const Math::Vec3& position)
{
    // Unchecked cast: the object must be a TestPiece, as "crate" is through its template's parent.
    auto* piece = static_cast<PieceTest::TestPiece*>(object);
    piece->SetId(id);
    Math::Mat4 transform;
    transform.SetPosition(position);
    piece->SetTransform(transform);
    return piece;
}

} // namespace

LevelRig::LevelRig()
{
    Vorn::LevelProperties::RegClass();
    Vorn::StartLevelPOI::RegClass();
    CF::ClassFactory::Inst().BuildInheritanceTable();
    System::FileAccessor::Inst()->Mount("@", m_User.Path(),
                                        System::FileAccessor::Read | System::FileAccessor::Write);
    WriteTemplate(*this, "crate", "TestPiece", "<Moveable>0</Moveable><Image>crate.png</Image>");
    WriteTemplate(*this, "levelprops", "LevelProperties", "<Background>NULL</Background>");
    // Loads from the folder, so both files must be written by now.
    CF::TemplateFactory::Inst().LoadTemplates("templates/", false, false);
}

LevelRig::~LevelRig()
{
    // The factory is a singleton, so its templates would otherwise outlast this rig.
    CF::TemplateFactory::Inst().ClearTemplates();
}

PieceTest::TestPiece* LevelRig::NewCrate(System::EntityId id, const Math::Vec3& position)
{
    PieceTest::TestPiece* piece = Placed(CF::TemplateFactory::Inst().Create("crate"), id, position);
    piece->SetTemplate("crate");
    return piece;
}

PieceTest::TestPiece* LevelRig::NewLoosePiece(System::EntityId id, const Math::Vec3& position)
{
    return Placed(NewPiece(), id, position);
}

std::string PropertyTexts(Vorn::Piece& piece)
{
    return PropTest::ValueTexts(piece);
}

void DestroyAll(Entities::LoadSave::EntityList& entities)
{
    for (Entities::SceneEntity* entity : entities)
        entity->Destruct(true);
    // Drops the pointers to ended entities, so a second call does nothing.
    entities.clear();
}

void DestroyAll(System::TVector<Vorn::Piece*>& pieces)
{
    for (Vorn::Piece* piece : pieces)
        piece->Destruct(true);
    pieces.clear();
}

} // namespace EditorTest
