// A collision model file (".meshcol") read whole for one piece, and the name of the file that goes with a
// piece's mesh. The model refers into the loaded bytes, so it is valid while its CollisionFile lives.
#pragma once

#include "System/TString.h"
#include "Vorn/CollisionModel.h"

#include <vector>

namespace Entities
{
class Actor;
}

namespace Vorn
{

// The mesh resource's name (as the mesh manager keeps it) with ".meshcol"; empty without a mesh model.
System::TString GetCollisionFileName(const Entities::Actor& actor);

class CollisionFile
{
public:
    // A missing file logs "ERROR> Couldn't find collision file ..."; a file that does not open as a valid
    // stream is skipped without a line. Otherwise "LOADING>  Loading <kind>: '<path>'..." is logged and the
    // model read. False when there is no model.
    bool Load(const System::TString& path, const char* kind);
    CollisionModel& GetModel() { return m_Model; }

private:
    std::vector<unsigned char> m_Bytes;
    CollisionModel m_Model;
};

} // namespace Vorn
