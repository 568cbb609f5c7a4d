// One entry of a piece's "Children": a prototype entity and the mesh tag it hangs on. The element owns
// its prototype, which is never registered; each time the piece is linked into the world it registers a
// fresh clone of every prototype as its child (Piece::OnContainerChanged). Copies of an element clone its
// prototype, so the elements of an array, of a copied piece or of a grown array never share one.
#pragma once

#include "CF/ArrayProperty.h"
#include "CF/ReflectedClass.h"
#include "System/TString.h"

namespace Entities
{
class SceneEntity;
}

namespace Vorn
{

class PieceChildren : public CF::IPropContainer
{
    CF_DECLARE_CLASS(PieceChildren, CF::IPropContainer, 0x7B19D167)
public:
    // Destroys the prototype.
    ~PieceChildren() override;

    // Empty: the child sits at the piece's origin.
    const System::TString& GetTagName() const { return m_TagName; }
    void SetTagName(const System::TString& name) { m_TagName = name; }
    // The prototype; null when the element has none.
    Entities::SceneEntity* const& GetChild() const { return m_Child; }
    // Takes the entity; the prototype held before is destroyed.
    void SetChild(Entities::SceneEntity* const& child);

private:
    System::TString m_TagName;
    Entities::SceneEntity* m_Child = nullptr;
};

// The piece's "Children", its elements held by value.
using PieceChildrenArray =
    CF::ArrayPropertyImpl<PieceChildren, System::Int2Type<CF::PRT_PropContainer>, 0x7B19D067>;

} // namespace Vorn
