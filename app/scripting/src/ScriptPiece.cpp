/*
 * Keeps the links of a script piece as entity ids in two lists, targets to trigger and
 * relationships to act on, and turns them into pieces on demand. Link and Unlink edit the lists
 * under class and count rules, and ResolveLinks drops ids whose entity is gone. GetRelationships
 * also expands relation groups. The ids are saved in a tagged block, renumbered by RemapIds and
 * partly stored in checkpoints. m_Game, set at game start, tells derived classes that play is on.
 * The rest draws the links as animated arrows.
 */
#include "Vorn/ScriptPiece.h"

#include "CF/ClassFactory.h"
#include "CF/MetaData.h"
#include "Entities/EntitiesManager.h"
#include "System/IDataStream.h"
#include "System/Log.h"
#include "Utilities/GizmoDrawer.h"
#include "Vorn/IGame.h"
#include "Vorn/IPieceCreator.h"
#include "Vorn/PieceRoles.h"
#include "Vorn/RigidBody.h"
#include "Vorn/ScriptAction.h"
#include "Vorn/StreamStrings.h"

#include <algorithm>
#include <cmath>

namespace Vorn
{

namespace
{

const Math::Color TargetColour(1.0f, 0.0f, 0.0f, 1.0f);
const Math::Color RelationshipColour(0.0f, 0.0f, 1.0f, 1.0f);
const Math::Color CreatorColour(0.0f, 0.7f, 1.0f, 1.0f);
const Math::Color DashColour(1.0f, 1.0f, 1.0f, 1.0f);
// The dash phase's step and the value above which it starts again.
constexpr float DashPhaseStep = 0.2f;
// Restarting keeps the phase small: a float that grew without end would stop changing by a step as
// small as DashPhaseStep.
constexpr float DashPhaseLimit = 1000.0f;
// An arrow stops this many radii short of a body's origin.
constexpr float ArrowStopRadii = 1.1f;
// Lengths up to this count as zero, which keeps the divisions by length meaningful.
constexpr float ArrowMinLength = 0.0001f;
// The world box is widened to these corners, so the camera pass always reaches the piece.
constexpr float NeverCulled = 1e6f;
// The arrow's length in hundredths must fit an int.
constexpr float LargestScaledLength = 2147483520.0f;

// The groups being expanded by the GetRelationships calls under way, outermost first.
ScriptPiece::IdList s_ExpandingGroups;

bool Holds(const ScriptPiece::IdList& ids, System::EntityId id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Erases the first equal id; false when there is none.
bool EraseFirst(ScriptPiece::IdList& ids, System::EntityId id)
{
    const auto found = std::find(ids.begin(), ids.end(), id);
    if (found == ids.end())
        return false;
    ids.erase(found);
    return true;
}

} // namespace

// Shared by all arrows, so that their dashes move in step.
float ScriptPiece::s_DashPhase = 0.0f;
// The update count at which the phase last moved.
unsigned ScriptPiece::s_DashStep = 0;

CF_IMPLEMENT_CLASS(ScriptPiece, "ScriptPiece", 1)

void ScriptPiece::Describe(CF::ClassBuilder<ScriptPiece>& c)
{
    using S = ScriptPiece;
    c.Property<CF::PRT_Bool>("UpdateWhenPaused", &S::GetUpdateWhenPaused, &S::SetUpdateWhenPaused, false)
        .AddMeta<CF::MetaEditable>(System::TString("editable"),
                                   System::TString("#props:ScriptUpdateWhenPaused"));
    RegisterContainerChangedMessage(*m_EventTable);
}

// ---- class tests

bool ScriptPiece::IsOfClass(const Piece* piece, System::ClassId classId)
{
    // Null gives false, so callers can use this as the only test before a cast.
    return piece && CF::ClassFactory::Inst().InheritsFrom(piece->GetClassId(), classId);
}

bool ScriptPiece::IsSpawnerOrFactory(System::ClassId classId)
{
    const CF::ClassFactory& classes = CF::ClassFactory::Inst();
    return classes.InheritsFrom(classId, IPieceCreator::SpawnerClassId) ||
           classes.InheritsFrom(classId, IPieceCreator::ItemFactoryClassId);
}

const char* ScriptPiece::ClassName() const
{
    const char* name = CF::ClassFactory::Inst().GetClassNameFromId(GetClassId());
    return name ? name : "";
}

// ---- link rules

bool ScriptPiece::CanConnect(Piece* other)
{
    // The pointer must not be null from here on; Link checks that before calling.
    if (other == this)
    {
        Tprintf("WARNING> Connecting a script piece to itself is not allowed\n");
        return false;
    }
    if (IsOfClass(other, RigidBodyClassId))
        return CanConnectRelationship(other, false);
    if (IsOfClass(other, RelGroupClassId))
        return CanConnectRelationship(other, true);
    if (IsOfClass(other, ScriptActionClassId) && !AcceptsTargetAction(other->GetClassId()))
    {
        const char* otherName = CF::ClassFactory::Inst().GetClassNameFromId(other->GetClassId());
        Tprintf(
            "WARNING> Connecting a piece of class \"%s\" as a target action of a piece of class \"%s\" is "
            "not allowed\n",
            otherName ? otherName : "", ClassName());
        return false;
    }
    // Pieces that are neither body, group nor action also get here; Link then finds no list for
    // them and prints its own warning.
    return true;
}

bool ScriptPiece::CanConnectRelationship(Piece* other, bool isGroup)
{
    const System::ClassId classId = other->GetClassId();
    // A group passes whatever its content, since GetRelationships tests the members later.
    // Spawners and factories pass because OnLevelLoaded replaces their link by links to what they
    // create.
    if (!isGroup && !AcceptsRelationship(classId) && !IsSpawnerOrFactory(classId))
    {
        const char* otherName = CF::ClassFactory::Inst().GetClassNameFromId(classId);
        Tprintf("WARNING> Connecting a piece of class \"%s\" as a relationship of a script piece of class "
                "\"%s\" is not allowed\n",
                otherName ? otherName : "", ClassName());
        return false;
    }
    const int max = GetMaxRelationships();
    // A negative maximum means no limit. With a maximum of 1 and one id stored, the next link is
    // refused. A group counts as one entry, however many members it has.
    if (max >= 0 && m_RelationshipIds.size() >= static_cast<std::size_t>(max))
    {
        const char* plural = max <= 1 ? "" : "s";
        Tprintf(
            "WARNING> Connecting more than %d piece%s as relationship%s of a script piece of class \"%s\" "
            "is not allowed\n",
            max, plural, plural, ClassName());
        return false;
    }
    return true;
}

void ScriptPiece::Link(Piece* other)
{
    if (!other || !CanConnect(other))
        return;
    if (IsOfClass(other, RigidBodyClassId) || IsOfClass(other, RelGroupClassId))
    {
        // Each id is stored once. A second entry would hand the same piece to an action twice, and
        // Unlink would take away only one of them.
        if (Holds(m_RelationshipIds, other->GetId()))
            Tprintf("WARNING> ScriptPiece is already linked to this RigidBody\n");
        else
            m_RelationshipIds.push_back(other->GetId());
    }
    else if (IsOfClass(other, ScriptActionClassId))
    {
        if (Holds(m_TargetIds, other->GetId()))
            Tprintf("WARNING> ScriptPiece is already linked to this ScriptAction\n");
        else
            m_TargetIds.push_back(other->GetId());
    }
    else
    {
        Tprintf("WARNING> Trying to link a ScriptPiece to a piece that can not be linked to\n");
    }
}

void ScriptPiece::Unlink(Piece* other)
{
    if (IsOfClass(other, RigidBodyClassId) || IsOfClass(other, RelGroupClassId))
    {
        if (!EraseFirst(m_RelationshipIds, other->GetId()))
            Tprintf("WARNING> ScriptPiece is not linked to this RigidBody\n");
    }
    else if (IsOfClass(other, ScriptActionClassId))
    {
        if (!EraseFirst(m_TargetIds, other->GetId()))
            Tprintf("WARNING> ScriptPiece is not linked to this ScriptAction\n");
    }
    else
    {
        Tprintf("WARNING> Trying to unlink a ScriptPiece from a piece that can not have been linked to\n");
    }
}

// ---- resolving

void ScriptPiece::ResolveLinks(IdList& ids, PieceList& out)
{
    // Results are appended, so several id lists can be gathered in one call after another; callers
    // that want a fresh list clear it first.
    out.reserve(out.size() + ids.size());
    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    for (std::size_t i = 0; i < ids.size();)
    {
        Entities::SceneEntity* entity = entities.QueryEntity(ids[i]);
        if (!entity)
        {
            // The list of the owner itself is cleaned here. The index stays, because the next id
            // moves into this place: with {4, 8, 9} and 8 gone, 9 is looked at next at index 1.
            ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(i));
            Tprintf(
                "DEBUG> removing a link from a ScriptPiece because target entity doesn't exist anymore\n");
            continue;
        }
        // An entity that exists but is not a piece keeps its id and is left out of the result, so
        // the result can be shorter than the id list.
        if (CF::ClassFactory::Inst().InheritsFrom(entity->GetClassId(), Piece::StaticClassId))
            out.push_back(static_cast<Piece*>(entity));
        ++i;
    }
}

void ScriptPiece::GetRelationships(PieceList& out)
{
    out.clear();
    PieceList resolved;
    ResolveLinks(m_RelationshipIds, resolved);
    // Own id goes on the stack before any group is expanded and comes off at the end. An early
    // return between the two would leave it there and make later calls treat this piece as a loop.
    s_ExpandingGroups.push_back(GetId());
    PieceList members;
    for (Piece* piece : resolved)
    {
        // Both tests are needed: the group flag says that there are members, and the class test
        // makes the cast below valid.
        if (!piece->IsRelationGroup() || !IsOfClass(piece, ScriptPiece::StaticClassId))
        {
            out.push_back(piece);
            continue;
        }
        // If group A holds B and B holds A, the stack is A, B when A turns up again; it is skipped
        // there, which ends the recursion.
        if (Holds(s_ExpandingGroups, piece->GetId()))
        {
            Tprintf("ERROR> Relation groups of a script piece of class \"%s\" contain each other\n",
                    ClassName());
            continue;
        }
        // The call empties members first, so the same list can serve each group in turn.
        static_cast<ScriptPiece*>(piece)->GetRelationships(members);
        for (Piece* member : members)
        {
            // Link let the group in without looking at its content, so the members have to pass
            // the class rule here. Those that do not are reported and left out.
            if (AcceptsRelationship(member->GetClassId()))
            {
                out.push_back(member);
                continue;
            }
            const char* memberName = CF::ClassFactory::Inst().GetClassNameFromId(member->GetClassId());
            Tprintf("ERROR> A script piece of class \"%s\" has a relationship of class \"%s\", which is not "
                    "allowed\n",
                    ClassName(), memberName ? memberName : "");
        }
    }
    s_ExpandingGroups.pop_back();
}

void ScriptPiece::GetAllLinks(PieceList& out)
{
    out.clear();
    // Targets come first, then relationships. Groups appear as themselves and are not expanded.
    ResolveLinks(m_TargetIds, out);
    ResolveLinks(m_RelationshipIds, out);
}

void ScriptPiece::GetTargetActions(PieceList& out)
{
    out.clear();
    ResolveLinks(m_TargetIds, out);
}

void ScriptPiece::TriggerTargets(ScriptPiece* source)
{
    // The loop runs over a local copy, so actions that link or unlink pieces while being triggered
    // do not disturb it.
    PieceList targets;
    ResolveLinks(m_TargetIds, targets);
    for (Piece* target : targets)
    {
        // A null source makes this piece the source, which is how events and finished actions
        // start a chain; a given source is passed through unchanged.
        if (IsOfClass(target, ScriptActionClassId))
            static_cast<ScriptAction*>(target)->Trigger(source ? source : this);
    }
}

void ScriptPiece::LinkCreatedPiece(Piece* /*creator*/, Piece* created, System::EntityId owner)
{
    // The callback was registered with an id and not a pointer, so a script piece that has been
    // destroyed meanwhile is simply not found.
    Entities::SceneEntity* entity = Entities::EntitiesManager::Inst().QueryEntity(owner);
    if (entity && CF::ClassFactory::Inst().InheritsFrom(entity->GetClassId(), ScriptPiece::StaticClassId))
        static_cast<ScriptPiece*>(entity)->Link(created);
}

// ---- play

void ScriptPiece::OnGameStart(IPhysicsWorld* world)
{
    Piece::OnGameStart(world);
    // Becomes null when the world does not offer the game interface; code that tests m_Game then
    // behaves as if play were off.
    m_Game = dynamic_cast<IGame*>(world);
}

void ScriptPiece::OnLevelLoaded()
{
    PieceList relationships;
    GetRelationships(relationships);
    for (Piece* piece : relationships)
    {
        if (!IsSpawnerOrFactory(piece->GetClassId()))
            continue;
        IPieceCreator* creator = AsPieceCreator(piece);
        if (!creator)
            continue;
        // The creator's own link is swapped for a callback: each piece it makes is linked to this
        // one by LinkCreatedPiece. Unlink changes m_RelationshipIds, not the local list being
        // walked.
        creator->AddCreationCallback(&ScriptPiece::LinkCreatedPiece, GetId());
        Unlink(piece);
    }
}

// ---- boxes and layers

void ScriptPiece::EvaluateDynamicBBox() const
{
    Piece::EvaluateDynamicBBox();
    // The pick box has to be taken before the box is widened, or a click anywhere would hit this
    // piece.
    m_PickBox = GetDynamicBBox();
    ExtendDynamicBBox(Math::Vec3(-NeverCulled, -NeverCulled, -NeverCulled));
    ExtendDynamicBBox(Math::Vec3(NeverCulled, NeverCulled, NeverCulled));
}

const Math::AABB& ScriptPiece::GetPickBBox()
{
    // The result is not used here; the call is made so that an outdated box, and m_PickBox with
    // it, is evaluated first.
    GetDynamicBBox();
    return m_PickBox;
}

int ScriptPiece::GetRenderingLayer() const
{
    // Looked up on the first call only and kept for all script pieces.
    static const int layer = Entities::GetRenderingLayerId("Script");
    return layer;
}

// ---- custom data block

std::uint64_t ScriptPiece::BlockEnd(System::IDataStream& stream, int size)
{
    const std::uint64_t streamEnd = stream.GetSize();
    if (size < 0)
        return streamEnd;
    // A size that reaches past the stream is cut off: at position 100 with size 50 in a stream of
    // 120 bytes the end is 120, not 150.
    return std::min<std::uint64_t>(stream.Tell() + static_cast<std::uint64_t>(size), streamEnd);
}

// Reads one block into the lists in the order given. The result is true only if the whole block,
// closing tag included, lies before end; otherwise all the lists are left empty. A negative size
// means that the block was not announced and may be absent.
bool ScriptPiece::ReadBlock(System::IDataStream& stream, int size, std::uint64_t end, std::uint32_t openTag,
                            IdList* const* lists, int listCount)
{
    for (int i = 0; i < listCount; ++i)
        lists[i]->clear();
    // Testing the position first keeps the unsigned subtraction from wrapping round to a huge
    // number once the stream is past the end.
    const auto left = [&] { return stream.Tell() < end ? end - stream.Tell() : 0; };
    std::uint32_t word = 0;
    if (size < 0)
    {
        // No block announced: only one that opens with its tag is read.
        if (left() < 4)
            return false;
        ReadWord(stream, word);
        if (word != openTag)
        {
            // The word belongs to whatever comes next, so the position is put back and no error is
            // reported.
            stream.Seek(-4, System::IDataStream::SeekCurrent);
            return false;
        }
    }
    // In an announced block the opening word is read but not compared; in the other case it has
    // been read above.
    bool whole = size < 0 || (left() >= 4 && ReadWord(stream, word));
    for (int i = 0; whole && i < listCount; ++i)
    {
        std::uint32_t count = 0;
        // The count is held against the bytes left before the resize: with 20 bytes left at most 5
        // ids can follow. A damaged count thus cannot ask for a huge amount of memory.
        whole = left() >= 4 && ReadWord(stream, count) && count <= left() / 4;
        if (!whole)
            break;
        lists[i]->resize(count);
        for (System::EntityId& id : *lists[i])
            ReadWord(stream, id);
    }
    // The closing tag belongs to the block, its value is not compared.
    whole = whole && left() >= 4 && ReadWord(stream, word);
    if (whole)
        return true;
    // Lists that were read in full are emptied too, so a piece does not end up with only part of
    // its links.
    for (int i = 0; i < listCount; ++i)
        lists[i]->clear();
    Tprintf("ERROR> Damaged script links in a script piece of class \"%s\": its links are left empty\n",
            ClassName());
    return false;
}

// The layout is the opening tag, then for each list its count and its ids, then the closing tag,
// all as words of 4 bytes. For the lists {5, 6} and {9} that is tag, 2, 5, 6, 1, 9, tag: 28 bytes.
void ScriptPiece::WriteBlock(System::IDataStream& stream, std::uint32_t openTag, std::uint32_t closeTag,
                             const IdList* const* lists, int listCount)
{
    WriteWord(stream, openTag);
    for (int i = 0; i < listCount; ++i)
    {
        WriteWord(stream, static_cast<std::uint32_t>(lists[i]->size()));
        for (System::EntityId id : *lists[i])
            WriteWord(stream, id);
    }
    WriteWord(stream, closeTag);
}

bool ScriptPiece::ReadLinks(System::IDataStream& stream, int size, std::uint64_t end)
{
    // Same order as in FinalizeSerialization; swapping them in one place would turn targets into
    // relationships.
    IdList* const lists[] = {&m_RelationshipIds, &m_TargetIds};
    return ReadBlock(stream, size, end, BlockOpenTag, lists, 2);
}

void ScriptPiece::FinalizeDeserialization(System::IDataStream& stream, int size)
{
    Piece::FinalizeDeserialization(stream, size);
    ReadLinks(stream, size, BlockEnd(stream, size));
}

void ScriptPiece::FinalizeSerialization(System::IDataStream& stream)
{
    Piece::FinalizeSerialization(stream);
    const IdList* const lists[] = {&m_RelationshipIds, &m_TargetIds};
    WriteBlock(stream, BlockOpenTag, BlockCloseTag, lists, 2);
}

void ScriptPiece::RemapList(IdList& ids, const IdMap& map)
{
    for (System::EntityId& id : ids)
    {
        // Each id is replaced at most once: with 1 to 2 and 2 to 3 in the map, 1 becomes 2 and not
        // 3. Ids missing from the map stay as they are.
        const auto found = map.find(id);
        if (found != map.end())
            id = found->second;
    }
}

void ScriptPiece::RemapIds(const IdMap& ids)
{
    RemapList(m_RelationshipIds, ids);
    RemapList(m_TargetIds, ids);
}

// ---- checkpoints

void ScriptPiece::GetCheckpointCreatures(IdList& out)
{
    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    // Reads the stored ids directly, without expanding groups and without removing dead ids, so
    // saving leaves the links unchanged.
    for (System::EntityId id : m_RelationshipIds)
    {
        Entities::SceneEntity* entity = entities.QueryEntity(id);
        if (entity && CF::ClassFactory::Inst().InheritsFrom(entity->GetClassId(), RigidBodyClassId) &&
            static_cast<RigidBody*>(entity)->IsGoodCreature())
            out.push_back(id);
    }
}

bool ScriptPiece::SavesCheckpointState()
{
    IdList creatures;
    GetCheckpointCreatures(creatures);
    return !creatures.empty();
}

void ScriptPiece::SaveCheckpointState(System::IDataStream& stream)
{
    IdList creatures;
    GetCheckpointCreatures(creatures);
    WriteWord(stream, static_cast<std::uint32_t>(creatures.size()));
    for (System::EntityId id : creatures)
        WriteWord(stream, id);
}

void ScriptPiece::LoadCheckpointState(System::IDataStream& stream)
{
    std::uint32_t count = 0;
    // The count must fit the rest of the stream: with 12 bytes left, 4 ids are refused and the
    // links stay as they are.
    if (!ReadWord(stream, count) || count == 0 || count > (stream.GetSize() - stream.Tell()) / 4)
        return;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        System::EntityId id = 0;
        ReadWord(stream, id);
        // The saved ids are added to the present links and do not replace them; those already
        // there are not doubled.
        if (!Holds(m_RelationshipIds, id))
            m_RelationshipIds.push_back(id);
    }
}

// ---- drawing

void ScriptPiece::CameraUpdate(Entities::Camera& camera, unsigned flags)
{
    Piece::CameraUpdate(camera, flags);
    DrawLinks();
}

void ScriptPiece::DrawLinks()
{
    const Math::Vec3 start = GetPosition();
    PieceList linked;
    ResolveLinks(m_TargetIds, linked);
    for (Piece* target : linked)
        DrawLinkArrow(start, target->GetPosition(), TargetColour, true);

    // ResolveLinks appends, so without this the targets would be drawn again as relationships.
    linked.clear();
    ResolveLinks(m_RelationshipIds, linked);
    for (Piece* piece : linked)
    {
        Math::Vec3 origin = piece->GetWorldPosition();
        float radius = 0.0f;
        if (!piece->IsRelationGroup() && IsOfClass(piece, RigidBodyClassId))
        {
            auto* body = static_cast<RigidBody*>(piece);
            origin = body->GetBodyOrigin();
            radius = body->GetRadius();
        }
        const Math::Vec3 along = origin - start;
        const float length = along.Length();
        float fraction = 1.0f;
        if (length > ArrowMinLength)
        {
            // For radius 2 the arrow stops 2.2 before the origin; at a distance of 10 that leaves
            // a fraction of 0.78. Pieces that can be grabbed get the full arrow.
            const float stop = piece->CanBeGrabbed() ? 0.0f : ArrowStopRadii * radius;
            // If the start lies within the stop distance, the fraction stays 1 and the arrow runs
            // to the origin; the formula would give a negative value and turn it round.
            if (length - ArrowMinLength > stop)
                fraction = (length - stop) / length;
        }
        const Math::Color& colour =
            IsSpawnerOrFactory(piece->GetClassId()) ? CreatorColour : RelationshipColour;
        DrawLinkArrow(start, start + along * fraction, colour, true);
    }
}

void ScriptPiece::DrawLinkArrow(const Math::Vec3& from, const Math::Vec3& to, const Math::Color& colour,
                                bool animated)
{
    const unsigned step = Entities::EntitiesManager::Inst().GetUpdateCount();
    // Many arrows are drawn in one update, but only the first moves the phase; otherwise the speed
    // of the dashes would depend on the number of links.
    if (step != s_DashStep)
    {
        s_DashPhase += DashPhaseStep;
        s_DashStep = step;
        if (s_DashPhase > DashPhaseLimit)
            s_DashPhase = 0.0f;
    }

    // From here on only x and y count; depth is used solely by the plain line of the unanimated
    // case.
    const Math::Vec2 a(from.x, from.y);
    const Math::Vec2 b(to.x, to.y);
    const Math::Vec2 d = b - a;
    const float length = d.Length();
    // Also false for a length that is not a number.
    if (!(100.0f * length < LargestScaledLength))
        return;
    const int hundredths = static_cast<int>(100.0f * length);
    // Arrows shorter than 0.01 are not drawn. This also keeps zero out of the modulo and of the
    // division by length below.
    if (hundredths < 1)
        return;
    const Math::Vec2 unit = d * (1.0f / length);

    Utilities::GizmoDrawer& drawer = Utilities::GizmoDrawer::Inst();
    if (!animated)
    {
        drawer.DrawLine(from, to, colour, 0.0f);
    }
    else
    {
        // t runs from 0 up to the length and starts again. For length 4 and phase 3.0 it is 300 %
        // 400 hundredths, so 3.0.
        const float t = static_cast<float>(static_cast<int>(100.0f * s_DashPhase) % hundredths) / 100.0f;
        // The centre runs from -length to +length. For length 4, t = 3 gives 2 and a dash from 1.6
        // to 2.4; t = 1 gives -2, and clamping both ends to 0 leaves no dash, a pause between two
        // passes.
        const float centre = 2.0f * t - length;
        const float dashStart = std::max(centre - 0.1f * length, 0.0f);
        const float dashEnd = std::max(std::min(centre + 0.1f * length, length), 0.0f);
        const Math::Vec2 p = a + unit * dashStart;
        const Math::Vec2 q = a + unit * dashEnd;
        // Three pieces that join up: plain to p, the dash from p to q with the second colour,
        // plain to the tip.
        drawer.DrawLine2D(a, p, colour, 0.0f);
        drawer.DrawLine2D(p, q, colour, DashColour, 0.0f);
        drawer.DrawLine2D(q, b, colour, 0.0f);
    }
    if (length > ArrowMinLength)
    {
        const Math::Vec2 back = (a - b) * (1.0f / length);
        // At right angles to back. Each stroke of the head goes 2 units back and 2 to one side, so
        // the head opens at 45 degrees each way and keeps its size whatever the arrow's length.
        const Math::Vec2 side(-back.y, back.x);
        drawer.DrawLine2D(b, b + back * 2.0f + side * 2.0f, colour, 0.0f);
        drawer.DrawLine2D(b, b + back * 2.0f - side * 2.0f, colour, 0.0f);
    }
}

} // namespace Vorn
