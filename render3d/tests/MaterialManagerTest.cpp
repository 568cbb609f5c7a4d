/*
 * Exercises the material manager from name to finished material: by a .mat file, by a texture when
 * no such file exists, by a source record or by ready-made data. Materials are filed under a name
 * that may carry flags or a colour key, and a request that leads to the same name gets the same
 * id. What can't be made yields the default material, once that is loaded. The tests also follow
 * instance counts, because loading takes no instance and a material stays known after its last one
 * is removed.
 */
#include "New3D/MaterialManager.h"
#include "New3D/TextureManager.h"
#include "System/LoadersRepository.h"
#include "System/ManagersManager.h"
#include "support/RenderRig.h"

#include <gtest/gtest.h>

using New3D::DX8Material;
using New3D::MaterialManager;
using New3D::MaterialSourceData;
using RenderTest::DataFolder;
using RenderTest::RenderRig;
using RenderTest::Tga;
namespace RS = New3D::RenderStates;

namespace
{

// Holds what the load callback reported. If the callback does not run, id stays at 12345 and
// success at false, so a skipped callback doesn't look like a result.
struct MaterialLoad
{
    System::EntityId id = 12345;
    System::TString name;
    bool success = false;
};

void RememberMaterialLoad(System::IResourceManager*, System::EntityId id, const System::TString& name,
                          void* user, bool success)
{
    // The user pointer must be the MaterialLoad given to Load. The tests read it as soon as Load
    // returns, so the callback has to run within that call.
    auto* report = static_cast<MaterialLoad*>(user);
    report->id = id;
    report->name = name;
    report->success = success;
}

// Holds two images and two material files. There is no .mat file for wood or glass, so those names
// lead to textures, while rock and default lead to files.
class MaterialManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Rig.Open());
        m_Rig.AddResourceManagers();
        m_Materials = MaterialManager::Inst();
        m_Data.Write("wood.tga", Tga(2, 2, 0xFF804020, false));
        m_Data.Write("glass.tga", Tga(2, 2, 0x80FFFFFF, true));
        m_Data.Write("rock.mat", "<MATERIAL><PASS><CULLTYPE>none</CULLTYPE></PASS><PASS/></MATERIAL>");
        m_Data.Write("default.mat", "<MATERIAL/>");
    }

    bool Load(const char* name, MaterialLoad& report, unsigned flags = 0)
    {
        return m_Materials->Load(name, RememberMaterialLoad, 0, &report, flags);
    }

    // The id must belong to an existing material, since the lookup result is used unchecked. The
    // reference points into that material's data and lasts no longer than the data does.
    const New3D::MaterialPassData& FirstPass(System::EntityId id)
    {
        return m_Materials->QueryInlined(id)->GetData()->passes[0];
    }

    unsigned Instances(System::EntityId id) const
    {
        System::ResourceInfos infos;
        // An id without infos gives 999, which can't be mistaken for the small counts expected
        // here, above all not for a real count of 0.
        return m_Materials->GetResourceInfos(id, &infos) ? infos.RefCount : 999;
    }

    static MaterialSourceData Source(const char* name, unsigned flags = 0)
    {
        MaterialSourceData source;
        source.SetName(name);
        source.flags = flags;
        return source;
    }

    TestSupport::LogCapture m_Log;
    DataFolder m_Data;
    RenderRig m_Rig;
    MaterialManager* m_Materials = nullptr;
};

// A name is lowered, and non-zero flags are normally appended in decimal: 0x41 gives "stone|65".
// NoTexture stops the search for a file but adds no number.
TEST_F(MaterialManagerTest, FiledNames)
{
    bool fromFile = false;
    EXPECT_EQ(m_Materials->GetMaterialName("Rock", 0, fromFile), "rock");
    EXPECT_TRUE(fromFile);
    EXPECT_EQ(m_Materials->GetMaterialName("Rock", MaterialSourceData::NoTexture, fromFile), "rock");
    EXPECT_FALSE(fromFile);
    EXPECT_EQ(m_Materials->GetMaterialName("Stone", 0x41, fromFile), "stone|65");
    EXPECT_FALSE(fromFile);
    EXPECT_EQ(m_Materials->GetMaterialName("Stone", 0, fromFile), "stone");
}

TEST_F(MaterialManagerTest, NamesAreSharedAndFilesReadOnce)
{
    MaterialLoad first, second;
    ASSERT_TRUE(Load("Rock", first));
    // The first load reports the filed, lower-case name. The repeated load reports the name as it
    // was asked for, so callers can't rely on the spelling.
    EXPECT_EQ(first.name, "rock");
    EXPECT_TRUE(m_Log.Contains("LOADING> loading material: Rock\n"));
    ASSERT_TRUE(Load("Rock", second));
    EXPECT_EQ(second.id, first.id);
    EXPECT_EQ(second.name, "Rock");
    EXPECT_EQ(m_Log.Count("LOADING> loading material"), 1);
    // Two loads leave the count at 0: Load finds or makes a material but takes no instance of it.
    EXPECT_EQ(Instances(first.id), 0u);

    DX8Material* rock = m_Materials->QueryInlined(first.id);
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(m_Materials->Query(first.id), rock);
    EXPECT_EQ(rock->GetId(), first.id);
    EXPECT_EQ(rock->GetName(), "rock");
    EXPECT_EQ(rock->GetNumPasses(), 2);
    EXPECT_EQ(FirstPass(first.id).cullType, RS::CullType::None);
}

TEST_F(MaterialManagerTest, ANameWithoutFileIsATexture)
{
    MaterialLoad wood, glass;
    ASSERT_TRUE(Load("Wood", wood));
    EXPECT_EQ(wood.name, "wood");
    const New3D::MaterialPassData& opaque = FirstPass(wood.id);
    EXPECT_EQ(opaque.texture, New3D::TextureManager::Inst()->GetResourceIdFromName("wood"));
    // An opaque image gives One and Zero, which simply overwrites the target.
    EXPECT_EQ(opaque.sourceOp, RS::Operand::One);
    EXPECT_EQ(opaque.destOp, RS::Operand::Zero);
    EXPECT_FALSE(m_Materials->QueryInlined(wood.id)->IsTransparent());
    New3D::MaterialManager::MaterialInfos infos;
    m_Materials->GetMaterialInfos(wood.id, infos);
    EXPECT_EQ(infos.MainTexture, opaque.texture);

    // The flags become part of the filed name, so the same texture with other flags is a separate
    // material.
    ASSERT_TRUE(Load("glass", glass, 0x41));
    EXPECT_EQ(glass.name, "glass|65");
    const New3D::MaterialPassData& blended = FirstPass(glass.id);
    EXPECT_EQ(blended.sourceOp, RS::Operand::SrcAlpha);
    EXPECT_EQ(blended.destOp, RS::Operand::InvSrcAlpha);
    EXPECT_TRUE(blended.alphaBlendEnable);
    EXPECT_TRUE(blended.zWriteDisable);
    EXPECT_EQ(blended.cullType, RS::CullType::None);
    EXPECT_EQ(blended.addressU, RS::UVAddress::Clamp);
}

TEST_F(MaterialManagerTest, WhatCannotBeMadeGivesTheDefaultMaterial)
{
    m_Materials->LoadDefaultMaterial("Default");
    const System::EntityId defaultId = m_Materials->GetResourceIdFromName("default");
    ASSERT_NE(defaultId, 0u);
    // The manager holds this one instance itself, which gives the counts below their starting
    // point.
    EXPECT_EQ(Instances(defaultId), 1u);
    // Id 0 stands for the default material in Query.
    EXPECT_EQ(m_Materials->Query(0), m_Materials->QueryInlined(defaultId));

    MaterialLoad missing;
    // The return value and the callback disagree on purpose of this check: Load returns false, yet
    // the callback reports success, because it is handed the usable default material.
    EXPECT_FALSE(Load("Nowhere", missing));
    EXPECT_EQ(missing.id, defaultId);
    EXPECT_EQ(missing.name, "nowhere");
    EXPECT_TRUE(missing.success);
    EXPECT_TRUE(m_Log.Contains("ERROR> Failed loading texture 'nowhere', file not found...\n"));
    EXPECT_EQ(m_Materials->CreateMaterial(Source("nowhere")), defaultId);

    // The root element is left open. The file exists, so the loading line is logged before parsing
    // fails, and the texture route is not what decides the result.
    m_Data.Write("broken.mat", "<MATERIAL>");
    MaterialLoad broken;
    EXPECT_FALSE(Load("broken", broken));
    EXPECT_EQ(broken.id, defaultId);
    EXPECT_TRUE(m_Log.Contains("ERROR> Couldn't parse XML material file 'broken.mat'...\n"));
    EXPECT_TRUE(m_Log.Contains("LOADING> loading material: broken\n"));

    // The blocking load falls back on an instance of the default material.
    EXPECT_EQ(m_Materials->LoadAndInstanciateBlocking("nowhere", 0, 0), defaultId);
    // The count rises from 1 to 2 through the blocking call alone; the failed loads and the
    // CreateMaterial call before it took no instance.
    EXPECT_EQ(Instances(defaultId), 2u);
}

TEST_F(MaterialManagerTest, DefaultAndShadowMaterials)
{
    m_Materials->LoadDefaultMaterial("default");
    m_Materials->LoadShadowMaterial("Wood");
    const System::EntityId shadow = m_Materials->GetResourceIdFromName("wood");
    EXPECT_EQ(m_Materials->QueryShadow(), m_Materials->QueryInlined(shadow));
    EXPECT_EQ(Instances(shadow), 1u);
    EXPECT_NE(m_Materials->Query(0), m_Materials->QueryShadow());
    // QueryInlined gives null for an unknown id, so its callers have to check the result.
    EXPECT_EQ(m_Materials->QueryInlined(0x7FFFFFFF), nullptr);
}

TEST_F(MaterialManagerTest, SourceRecordsShareByNameAndColourKey)
{
    MaterialSourceData metal = Source("Metal", MaterialSourceData::NoTexture);
    metal.shading.emissionColor = 1;
    metal.shading.ambientColor = 2;
    metal.shading.diffuseColor = 3;
    metal.shading.specularColor = 4;
    metal.shading.specularCoef = 1.0f;
    metal.shading.shader = RS::ShadingType::Phong;
    // NoTexture keeps the manager from looking for an image named Metal, so the key and colours
    // can be tested without one.
    const System::EntityId id = m_Materials->CreateMaterial(metal);
    // ((1 + 2 + 3 + 4) ^ 512 ^ 8) with the two low bits cleared, or 1.
    EXPECT_EQ(m_Materials->GetResourceIdFromName("Metal|513"), id);
    EXPECT_EQ(Instances(id), 0u);

    MaterialSourceData rim = metal;
    rim.shading.rimColor = 0xFFFFFFFF;
    // The rim colour is not part of the key, so this record gets the first material, whose own rim
    // colour stays in force.
    EXPECT_EQ(m_Materials->CreateMaterial(rim), id);
    MaterialSourceData other = metal;
    other.shading.diffuseColor = 0xFF000000;
    // The diffuse colour is part of the sum, so changing it leads to a different name and a new
    // material.
    EXPECT_NE(m_Materials->CreateMaterial(other), id);

    const New3D::MaterialPassData& pass = FirstPass(id);
    EXPECT_EQ(pass.texture, 0u);
    EXPECT_EQ(pass.shading.diffuseColor, 3u);
    EXPECT_EQ(pass.magFilter, RS::Filter::Linear);
    EXPECT_EQ(pass.mipFilter, RS::Filter::Linear);
}

TEST_F(MaterialManagerTest, SpecularNeedsACoefficientAboveTheThreshold)
{
    MaterialSourceData dull = Source("dull", MaterialSourceData::NoTexture);
    dull.shading.specularCoef = 0.0001f;
    // If both records had one name, the second call would return the first material and the
    // threshold would not be tested.
    MaterialSourceData shiny = dull; // a name of its own: both coefficients give the same key
    shiny.SetName("shiny");
    shiny.shading.specularCoef = 0.0002f;
    // The limit lies between the two values: 0.0001 still counts as no specular, 0.0002 is enough.
    EXPECT_TRUE(FirstPass(m_Materials->CreateMaterial(dull)).noSpecular);
    EXPECT_FALSE(FirstPass(m_Materials->CreateMaterial(shiny)).noSpecular);
}

TEST_F(MaterialManagerTest, SourceFlagsBecomeRenderStates)
{
    // The rows share one texture name and differ in flags. The second shows that DoubleSided wins
    // over CullCCW. The last expects no mip filter although the rows before it already used the
    // same texture with mip maps.
    const struct
    {
        unsigned flags;
        RS::CullType cull;
        bool zDisable;
        RS::UVAddress u, v;
        RS::Filter mag, mip;
    } cases[] = {
        {0, RS::CullType::CW, false, RS::UVAddress::Wrap, RS::UVAddress::Wrap, RS::Filter::Linear,
         RS::Filter::Linear},
        {MaterialSourceData::DoubleSided | MaterialSourceData::CullCCW, RS::CullType::None, false,
         RS::UVAddress::Wrap, RS::UVAddress::Wrap, RS::Filter::Linear, RS::Filter::Linear},
        {MaterialSourceData::CullCCW | MaterialSourceData::ZDisabled | MaterialSourceData::ClampV,
         RS::CullType::CCW, true, RS::UVAddress::Wrap, RS::UVAddress::Clamp, RS::Filter::Linear,
         RS::Filter::Linear},
        {MaterialSourceData::NoMipMaps | MaterialSourceData::ClampU, RS::CullType::CW, false,
         RS::UVAddress::Clamp, RS::UVAddress::Wrap, RS::Filter::Linear, RS::Filter::None},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.flags);
        // The flags keep the rows apart; a shared material would return the states of the first
        // row.
        const System::EntityId id = m_Materials->CreateMaterial(Source("Wood", c.flags));
        const New3D::MaterialPassData& pass = FirstPass(id);
        EXPECT_NE(pass.texture, 0u);
        EXPECT_EQ(pass.cullType, c.cull);
        EXPECT_EQ(pass.zDisable, c.zDisable);
        EXPECT_EQ(pass.addressU, c.u);
        EXPECT_EQ(pass.addressV, c.v);
        EXPECT_EQ(pass.magFilter, c.mag);
        EXPECT_EQ(pass.mipFilter, c.mip);
    }
}

// The filter is judged on the flags the texture was first loaded with.
TEST_F(MaterialManagerTest, PointFilterComesFromTheTexture)
{
    m_Data.Write("pixel.tga", Tga(2, 2, 0xFF000000, false));
    const System::EntityId point =
        m_Materials->CreateMaterial(Source("pixel", MaterialSourceData::PointFilter));
    EXPECT_EQ(FirstPass(point).magFilter, RS::Filter::Point);
    // This record doesn't ask for point filtering, but the texture is already loaded with it, so
    // the material follows the texture.
    const System::EntityId same = m_Materials->CreateMaterial(Source("pixel", MaterialSourceData::ClampU));
    EXPECT_EQ(FirstPass(same).magFilter, RS::Filter::Point);
}

TEST_F(MaterialManagerTest, SourceRecordWithAFileStartsFromItsColours)
{
    MaterialSourceData rock = Source("Rock");
    // The file sets no colours, so this one shows through in both of its passes.
    rock.shading.diffuseColor = 0xFF123456;
    const System::EntityId id = m_Materials->CreateMaterial(rock);
    DX8Material* material = m_Materials->QueryInlined(id);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetNumPasses(), 2);
    EXPECT_EQ(material->GetData()->passes[1].shading.diffuseColor, 0xFF123456u);
    // A source record keeps the case of its name and adds a key, whereas Load files the same
    // material as "rock".
    EXPECT_EQ(material->GetName().substr(0, 5), "Rock|");
    EXPECT_TRUE(m_Log.Contains("LOADING> loading material: Rock\n"));
}

TEST_F(MaterialManagerTest, MaterialsWaitAtZeroInstancesAndRevive)
{
    MaterialLoad rock;
    ASSERT_TRUE(Load("rock", rock));
    // Instanciate and CloneInstance each add one instance and return the same id, so two removals
    // bring the count back to 0.
    EXPECT_EQ(m_Materials->Instanciate(rock.id), rock.id);
    EXPECT_EQ(m_Materials->CloneInstance(rock.id), rock.id);
    m_Materials->RemoveInstance(rock.id);
    m_Materials->RemoveInstance(rock.id);
    // At zero instances the material is kept and can still be found by name, so a later load
    // revives it without reading the file again.
    EXPECT_TRUE(m_Materials->Exists(rock.id));
    EXPECT_EQ(m_Materials->GetResourceIdFromName("rock"), rock.id);
    MaterialLoad again;
    ASSERT_TRUE(Load("rock", again));
    EXPECT_EQ(m_Materials->Instanciate(again.id), rock.id);
    EXPECT_EQ(m_Log.Count("LOADING> loading material"), 1);
    m_Materials->RemoveInstance(rock.id);

    // The material has fallen back to zero instances and still waits, which is what the message
    // reports. After this call the manager is gone, so m_Materials must not be used any more.
    System::ManagersManager::Inst().Finalize();
    EXPECT_EQ(m_Log.Count("ERROR> Manager has pending resources to destruct\n"), 1);
    EXPECT_EQ(System::LoadersRepository::Inst().GetManager(MaterialManager::MaterialClassId), nullptr);
    EXPECT_EQ(MaterialManager::Inst(), nullptr);
}

TEST_F(MaterialManagerTest, NothingWaitingNothingLogged)
{
    m_Materials->LoadDefaultMaterial("default");
    MaterialLoad wood;
    ASSERT_TRUE(Load("wood", wood));
    System::ManagersManager::Inst().Finalize();
    // The wood material also stands at zero, but it never had an instance to lose, so it does not
    // count as waiting.
    EXPECT_FALSE(m_Log.Contains("pending resources"));
}

TEST_F(MaterialManagerTest, DataIsAdoptedUnlessItsNameIsFiled)
{
    // Allocated with new because the manager keeps this very object and writes the new id into it;
    // the test must not delete it.
    auto* data = new New3D::MaterialData(1, 1, "custom");
    const System::EntityId id = m_Materials->CreateMaterial(data);
    EXPECT_EQ(m_Materials->QueryInlined(id)->GetData(), data);
    EXPECT_EQ(data->id, id);
    // The name is already filed, so the manager returns the existing id and leaves this object
    // with its owner. That is why it can live on the stack.
    New3D::MaterialData second(1, 1, "custom");
    EXPECT_EQ(m_Materials->CreateMaterial(&second), id);
}

TEST_F(MaterialManagerTest, IdentityAndRegistrations)
{
    EXPECT_EQ(m_Materials->GetName(), std::string("MaterialManager"));
    EXPECT_EQ(m_Materials->GetId(), 0xA7D8B6B4u);
    EXPECT_TRUE(m_Materials->StripOffExtension());
    // The manager is entered in two registries under different ids, and both must lead to the same
    // object.
    EXPECT_EQ(System::LoadersRepository::Inst().GetManager(0x8063B551), m_Materials);
    EXPECT_EQ(System::ManagersManager::Inst().GetManager(0xA7D8B6B4), m_Materials);
    System::TVector<System::TString> extensions;
    m_Materials->GetFileExts(&extensions);
    // The comparison includes the order, with mat first. Image extensions belong here because a
    // texture alone can make a material.
    EXPECT_EQ(extensions, (System::TVector<System::TString>{"mat", "tga", "jpg", "png"}));
    // CreateInst returns the existing manager when there is one and does not build a second.
    EXPECT_EQ(MaterialManager::CreateInst(), m_Materials);
}

} // namespace
