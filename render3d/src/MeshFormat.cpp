/*
 * Builds mesh file names per detail level: "tree" at level 2 starts with "tree_2.", while level 0
 * carries no number.
 */
#include "New3D/MeshFormat.h"

namespace New3D
{

System::TString MeshFileName(const System::TString& name, unsigned level)
{
    if (level == 0)
        return System::TString::Format("%s.%s", name.c_str(), MeshFileExtension);
    return System::TString::Format("%s_%u.%s", name.c_str(), level, MeshFileExtension);
}

} // namespace New3D
