// The reader of ".mat" material files: hand-written XML that describes the passes of a material,
// either one pass at the root (with its "TEXTURE") or one "PASS" element per pass.
#pragma once

#include "System/EntityId.h"
#include "System/TString.h"

namespace New3D
{

class MaterialData;
struct MaterialShadingData;

// Reads the file at path into data (name and id stored, passes allocated and filled). Every pass
// starts from initialColors when given. False, with an error line, when the file cannot be read or
// parsed; the caller then discards the data.
bool ReadMaterialFile(const System::TString& path, const System::TString& name, System::EntityId id,
                      MaterialData& data, const MaterialShadingData* initialColors);

} // namespace New3D
