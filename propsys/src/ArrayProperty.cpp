/*
 * Defines one constant registry object per array type, pairing the type with the name it is
 * registered under; the work is done by the constructors, which run during static initialization.
 */
#include "CF/ArrayProperty.h"

namespace CF
{

namespace
{

// Registered when the library loads, booleans first.
const ArrayTemplateRegistry<ArrayOfBools> BoolsRegistry("ArrayOfBools");
// Objects of one source file are constructed from top to bottom, so moving a line changes the
// order of registration, and a new array type belongs where its turn should come.
const ArrayTemplateRegistry<ArrayOfInts> IntsRegistry("ArrayOfInts");
const ArrayTemplateRegistry<ArrayOfEnums> EnumsRegistry("ArrayOfEnums");
const ArrayTemplateRegistry<ArrayOfUInts> UIntsRegistry("ArrayOfUInts");
const ArrayTemplateRegistry<ArrayOfFloats> FloatsRegistry("ArrayOfFloats");
const ArrayTemplateRegistry<ArrayOfClassIds> ClassIdsRegistry("ArrayOfClassIds");
const ArrayTemplateRegistry<ArrayOfEntityIds> EntityIdsRegistry("ArrayOfEntityIds");
const ArrayTemplateRegistry<ArrayOfColors> ColorsRegistry("ArrayOfColors");
const ArrayTemplateRegistry<ArrayOfVec2s> Vec2sRegistry("ArrayOfVec2s");
const ArrayTemplateRegistry<ArrayOfVec3s> Vec3sRegistry("ArrayOfVec3s");
const ArrayTemplateRegistry<ArrayOfVec4s> Vec4sRegistry("ArrayOfVec4s");
const ArrayTemplateRegistry<ArrayOfMat3s> Mat3sRegistry("ArrayOfMat3s");
const ArrayTemplateRegistry<ArrayOfMat4s> Mat4sRegistry("ArrayOfMat4s");
const ArrayTemplateRegistry<ArrayOfStrings> StringsRegistry("ArrayOfStrings");
const ArrayTemplateRegistry<ArrayOfPropContainerPtrs> PropContainerPtrsRegistry("ArrayOfPropContainerPtrs");

} // namespace

} // namespace CF
