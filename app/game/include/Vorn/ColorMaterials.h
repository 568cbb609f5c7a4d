// The game's colours and the tinted copies of a model's material that show them. A coloured piece makes
// one copy per colour of a table from the material of a tagged sub-mesh, then points its mesh instance's
// material overrides at the copy of its current colour. The piece owns its lists and releases them.
#pragma once

#include "Math/Vec4.h"
#include "System/EntityId.h"
#include "System/FourCC.h"
#include "System/TString.h"
#include "System/TVector.h"

#include <cstdint>

namespace New3D
{
class MeshInstance;
}

namespace Vorn
{

constexpr std::uint32_t GameColorsEnumId = 0x51651651;
constexpr std::uint32_t TeleportColorsEnumId = 0x51651652;
constexpr int GameColorCount = 6;
constexpr int TeleportColorCount = 4;

// "No color" (replaced by a piece's own colour), "Red", "Green", "Blue", "Yellow", "Wind".
extern const Math::Vec4 GameColorTable[GameColorCount];
// "Red", "Green", "Blue", "Yellow".
extern const Math::Vec4 TeleportColorTable[TeleportColorCount];

// Material instance ids, one per colour index; 0 for none.
using ColorMaterialList = System::TVector<System::EntityId>;

// "GameColors" and "TeleportColors" with the enums manager.
void RegisterColorEnums();
// The index of the name (exact case), -1 for a name that is no colour.
int GetGameColorIndex(const System::TString& name);
int GetTeleportColorIndex(const System::TString& name);

// The tag that names no sub-mesh, "NULL".
const System::FourCC& GetNullTag();

// Fills the list with `count` tinted copies of the material of the first sub-mesh of LOD 0 tagged `tag`,
// index 0 in the own colour. Without such a sub-mesh or material the list is left as it was.
void CreateColorMaterials(const Math::Vec4* table, unsigned count, New3D::MeshInstance* instance,
                          System::FourCC tag, ColorMaterialList& list, const Math::Vec4& ownColor);
// Writes into ids[0..count) new instances of copies of the source material glowing in each colour (the
// own colour at 0), replacing the instances already there. False when the source material is unknown.
bool CreateTintedMaterials(System::EntityId source, const Math::Vec4* table, unsigned count,
                           System::EntityId* ids, const Math::Vec4& ownColor);
// Tags 1 and 2 take the copies of lists 1 and 2 at the index. A colour (index not 0) gives tag 3 the copy
// of list 3 and drops tag 4's override; index 0 overrides tags 3 and 4 with material 0. Absent or empty
// lists, null tags and indices past a list leave their tag alone.
void ApplyColorMaterials(int index, const ColorMaterialList* list1, const ColorMaterialList* list2,
                         const ColorMaterialList* list3, System::FourCC tag1, System::FourCC tag2,
                         System::FourCC tag3, System::FourCC tag4, New3D::MeshInstance* instance);
// Gives every instance back to the material manager and empties the list.
void ReleaseColorMaterials(ColorMaterialList& list);

} // namespace Vorn
