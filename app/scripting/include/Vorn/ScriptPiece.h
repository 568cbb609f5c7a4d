// The base of every level-scripting piece (events, actions, activators, relation groups): the link model.
// A script piece keeps the entity ids of the pieces it is linked to, never pointers: its targets (script
// actions it fires) and its relationships (rigid bodies and relation groups it acts on), each in link
// order. Ids are resolved to live pieces each time they are used, and an id whose entity is gone is
// dropped then. Links are checked against the rules the subclasses tune (AcceptsRelationship,
// AcceptsTargetAction, GetMaxRelationships), stored in the custom data block of binary objects (the XML
// format keeps that block too), remapped when the editor re-identifies pieces, and drawn as arrows in
// every camera pass. A copy takes the properties only: it has no links.
//
// The playing game is handed over by OnGameStart; without one (in the editor) nothing advances.
#pragma once

#include "Math/AABB.h"
#include "Math/Color.h"
#include "Math/Vec3.h"
#include "System/EntityId.h"
#include "System/TVector.h"
#include "Vorn/Piece.h"

#include <cstdint>

namespace Vorn
{

class IGame;

class ScriptPiece : public Piece
{
    CF_DECLARE_CLASS(ScriptPiece, Piece, 0x05CB2F1A)
public:
    using PieceList = System::TVector<Piece*>;
    using IdList = System::TVector<System::EntityId>;

    // The words that frame the custom data block.
    static constexpr std::uint32_t BlockOpenTag = 0x21C00001;
    static constexpr std::uint32_t BlockCloseTag = 0x21C0D20E;
    // The class ids the link rules test.
    static constexpr System::ClassId RigidBodyClassId = 0x0671B451;
    static constexpr System::ClassId RelGroupClassId = 0x21B0EC35;
    static constexpr System::ClassId ScriptActionClassId = 0xD52E0BC3;

    // ---- virtual operations added here, in slot order

    // Checks the rules (CanConnect), then stores the id as a relationship or a target; refusals are
    // logged and change nothing.
    virtual void Link(Piece* other);
    // Erases the first equal id from the list the piece's class belongs to.
    virtual void Unlink(Piece* other);
    // Clears `out`; the live relationships, each relation group replaced by the members this piece
    // accepts.
    virtual void GetRelationships(PieceList& out);
    // Clears `out`; the live targets, then the live relationships (groups not expanded).
    virtual void GetAllLinks(PieceList& out);
    // Appends the pieces that caused the current firing; `out` is not cleared. None here.
    virtual void GetOriginators(PieceList& /*out*/) {}
    virtual bool AcceptsRelationship(System::ClassId /*classId*/) { return true; }
    virtual bool AcceptsTargetAction(System::ClassId /*classId*/) { return true; }
    // -1: no limit.
    virtual int GetMaxRelationships() { return -1; }

    // ---- link model

    // The link rules; the first that fails logs its WARNING and answers false.
    bool CanConnect(Piece* other);
    // Triggers each live target that is a script action, in link order, with the source (this piece when
    // null).
    void TriggerTargets(ScriptPiece* source);
    // Clears `out`; the live targets.
    void GetTargetActions(PieceList& out);
    const IdList& GetTargetIds() const { return m_TargetIds; }
    const IdList& GetRelationshipIds() const { return m_RelationshipIds; }

    // Appends the live pieces of `ids` to `out` (not cleared); a missing entity's id is erased from `ids`
    // with a DEBUG line, an entity that is no piece is skipped and stays.
    static void ResolveLinks(IdList& ids, PieceList& out);
    // The class is (or derives from) the spawner or the item factory.
    static bool IsSpawnerOrFactory(System::ClassId classId);
    // A creator's callback: links the created piece to the script piece of that id, when it still is one.
    static void LinkCreatedPiece(Piece* creator, Piece* created, System::EntityId owner);
    // One link arrow in the level's x-y plane; animated, a bright dash runs along it. Nothing for an arrow
    // under 0.01 long, or one whose length is not finite or too large.
    static void DrawLinkArrow(const Math::Vec3& from, const Math::Vec3& to, const Math::Color& colour,
                              bool animated);
    // The dash phase the arrows share: 0.2 more for each new step of the entities manager, back to 0
    // above 1000.
    static float GetDashPhase() { return s_DashPhase; }

    // ---- overrides

    void FinalizeDeserialization(System::IDataStream& stream, int size) override;
    void FinalizeSerialization(System::IDataStream& stream) override;
    // The actor's pass, then the link arrows.
    void CameraUpdate(Entities::Camera& camera, unsigned flags) override;
    bool UpdateWhenGamePaused() const override { return m_UpdateWhenPaused; }
    // The real box is kept for picking; the dynamic box is widened so the piece is never culled.
    void EvaluateDynamicBBox() const override;
    // The layer "Script".
    int GetRenderingLayer() const override;
    // Relationships, then targets; an id the map lacks is kept.
    void RemapIds(const IdMap& ids) override;
    const Math::AABB& GetPickBBox() override;
    void OnGameStart(IPhysicsWorld* world) override;
    // Linked spawners and item factories (also through groups) report their created pieces instead.
    void OnLevelLoaded() override;
    bool IsScriptPiece() override { return true; }
    // Checkpoint state: the relationships that are creatures to save.
    bool SavesCheckpointState() override;
    void SaveCheckpointState(System::IDataStream& stream) override;
    // Appends the ids not yet held; removes nothing.
    void LoadCheckpointState(System::IDataStream& stream) override;

    // ---- properties

    const bool& GetUpdateWhenPaused() const { return m_UpdateWhenPaused; }
    void SetUpdateWhenPaused(const bool& update) { m_UpdateWhenPaused = update; }

    // Null in the editor.
    IGame* GetGame() const { return m_Game; }

protected:
    // The class name the logs give.
    const char* ClassName() const;
    // Where the custom data block ends: `size` bytes from the stream's place, or the stream's end at -1.
    static std::uint64_t BlockEnd(System::IDataStream& stream, int size);
    // Reads a block framed by the tags into the lists, each a count and its ids. At size -1 a first word
    // other than the opening tag is stepped back over and nothing is read. A count that does not fit
    // before `end` leaves every list empty with an ERROR line.
    bool ReadBlock(System::IDataStream& stream, int size, std::uint64_t end, std::uint32_t openTag,
                   IdList* const* lists, int listCount);
    // This class's block; false when it was not read whole (or, at -1, not there).
    bool ReadLinks(System::IDataStream& stream, int size, std::uint64_t end);
    static void WriteBlock(System::IDataStream& stream, std::uint32_t openTag, std::uint32_t closeTag,
                           const IdList* const* lists, int listCount);
    static void RemapList(IdList& ids, const IdMap& map);
    static bool IsOfClass(const Piece* piece, System::ClassId classId);

    IGame* m_Game = nullptr;

private:
    // The relationship rules: the class rule (skipped for a group), then the count rule.
    bool CanConnectRelationship(Piece* other, bool isGroup);
    // The checkpoint's creatures, in list order.
    void GetCheckpointCreatures(IdList& out);
    void DrawLinks();

    static float s_DashPhase;
    static unsigned s_DashStep;

    bool m_UpdateWhenPaused = false;
    IdList m_TargetIds;
    IdList m_RelationshipIds;
    mutable Math::AABB m_PickBox;
};

} // namespace Vorn
