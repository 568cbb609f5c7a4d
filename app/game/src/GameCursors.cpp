// The player's cursors: the inputs the page gives, the three per-step passes (inputs, cursor pass, drag
// pass), picking and grabbing, the pointers' looks, player control, the player values of the current
// mini-level, and the projection of world points onto the screen.
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "Input/IMouse.h"
#include "Input/InputManager.h"
#include "Math/AABB2.h"
#include "Math/Color.h"
#include "New3D/DX8RenderManager.h"
#include "System/Log.h"
#include "UI/Pointer.h"
#include "UI/WidgetManager.h"
#include "Utilities/GizmoDrawer.h"
#include "Vorn/Game.h"
#include "Vorn/GameCameraMode.h"
#include "Vorn/GameManager.h"
#include "Vorn/IMiniLevelZone.h"
#include "Vorn/IPieceOwner.h"
#include "Vorn/LevelContext.h"
#include "Vorn/Piece.h"
#include "Vorn/RigidBody.h"
#include "Vorn/SATalk.h"

#include <algorithm>
#include <cmath>

namespace Vorn
{

namespace
{

// Pointer images: over a clickable piece, over nothing, over a draggable piece, without player control.
constexpr int PointerOverClickable = 0;
constexpr int PointerIdle = 1;
constexpr int PointerOverDraggable = 2;
constexpr int PointerNoControl = 3;
// Values of GetInteractionType: 1 and 4 show the clickable image, 2 is the one that drags, and
// PickPiece passes over 0.
constexpr int InteractionClick = 1;
constexpr int InteractionDrag = 2;
constexpr int InteractionAlsoClick = 4;

// Cursors 0 to 3 in red, green, blue and yellow.
const Math::Color CursorColors[Game::MaxCursors] = {
    {1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 0.0f, 1.0f}};

// What a query about a cursor outside 0 to 3 reads.
const Game::Cursor NoCursor{{0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, false, false, false, 0, 0.0f};

// Tests against the fixed number of slots, while the input setters stop at m_CursorCount; a query
// for a slot not in play is therefore still valid.
bool IsCursorIndex(int cursor)
{
    return cursor >= 0 && cursor < Game::MaxCursors;
}

// Null when there is no widget manager, so callers test the result before they use it.
UI::Pointer* PointerOf(int cursor)
{
    UI::WidgetManager* widgets = UI::WidgetManager::Inst();
    return widgets ? widgets->GetPointer(cursor) : nullptr;
}

// std::clamp without its precondition: an empty range gives the high bound, NaN the low one.
float ClampTo(float value, float low, float high)
{
    return std::min(std::max(low, value), high);
}

} // namespace

// ---- inputs from the page

void Game::SetCursorPosition(int cursor, const Math::Vec2& position, unsigned char /*unused*/)
{
    // The position is in world units. It is stored as given and brought inside the zone's bounds
    // later, by PreProcessCursorInputs.
    if (cursor >= 0 && cursor < m_CursorCount)
        m_CursorInputs[cursor].Record.Position = position;
}

// Changed marks an edge that ProcessCursors uses up once. A press and a release between two steps
// leave Down false with Changed set, so that step sees just a release.
void Game::PressCursor(int cursor)
{
    if (cursor < 0 || cursor >= m_CursorCount || m_Skipping)
        return;
    m_CursorInputs[cursor].Record.Down = true;
    m_CursorInputs[cursor].Record.Changed = true;
}

void Game::ReleaseCursor(int cursor)
{
    if (cursor < 0 || cursor >= m_CursorCount || m_Skipping)
        return;
    m_CursorInputs[cursor].Record.Down = false;
    m_CursorInputs[cursor].Record.Changed = true;
}

// During a skip the page's button is ignored, because PreProcessCursorInputs then flips Action
// itself and an outside write would upset the alternation.
void Game::PressSkipButton(int cursor)
{
    if (cursor >= 0 && cursor < m_CursorCount && !m_Skipping)
        m_CursorInputs[cursor].Record.Action = true;
}

void Game::ReleaseSkipButton(int cursor)
{
    if (cursor >= 0 && cursor < m_CursorCount && !m_Skipping)
        m_CursorInputs[cursor].Record.Action = false;
}

void Game::SetCursorMode(int mode)
{
    // Mode and value have no cursor argument: both go to cursor 0.
    m_CursorInputs[0].Record.Mode = mode;
}

void Game::SetCursorValue(float value)
{
    // ProcessCursors adds this to the pending player value of the last channel at every step,
    // until another value is set.
    m_CursorInputs[0].Record.Value = value;
}

void Game::SetCursorAcceleration(int cursor, float x, float y, float z, float w)
{
    if (cursor >= 0 && cursor < m_CursorCount)
        m_CursorInputs[cursor].Record.Acceleration = Math::Vec4(x, y, z, w);
}

// ---- queries

bool Game::IsCursorDown(int cursor) const
{
    // Reads the input record, so a press shows at once, before the next step has processed it.
    return IsCursorIndex(cursor) && m_CursorInputs[cursor].Record.Down;
}

bool Game::IsSkipButtonDown(int cursor) const
{
    return IsCursorIndex(cursor) && m_CursorInputs[cursor].Record.Action;
}

Math::Vec2 Game::GetCursorPosition(int cursor) const
{
    return GetCursor(cursor).Position;
}

const Game::Cursor& Game::GetCursor(int cursor) const
{
    // Gives the copy made by the last ProcessCursors, so a position set since then is not seen
    // yet.
    return IsCursorIndex(cursor) ? m_CursorStates[cursor].Record : NoCursor;
}

const Math::Vec4& Game::GetCursorAcceleration(int cursor) const
{
    return GetCursor(cursor).Acceleration;
}

Piece* Game::GetCursorHeldPiece(int cursor) const
{
    // The slot keeps an id, not a pointer: a piece that no longer exists gives null here even
    // before the slot is cleared.
    return IsCursorIndex(cursor) ? FindHeldPiece(m_CursorStates[cursor].HeldPiece) : nullptr;
}

void Game::NotifyCursor(int /*cursor*/, int /*code*/) {}

void Game::ResetCursors()
{
    // Restores just the pointers' looks; inputs and held pieces stay, and the next ProcessCursors
    // chooses the looks again.
    for (int i = 0; i < m_CursorCount; ++i)
    {
        if (UI::Pointer* pointer = PointerOf(i))
        {
            pointer->SetActivePointerImage(0);
            pointer->SetOpacity(1.0f);
        }
    }
}

// ---- player control

void Game::SetPlayerControl(bool enabled)
{
    Tprintf("DEBUG> player control %s\n", enabled ? "restored" : "removed");
    // A count, so removals nest: after two removals it takes two restores to get back to where it
    // was.
    m_PlayerControl += enabled ? 1 : -1;
}

// ---- player values

namespace
{

// The slot of a channel 1 to 5, or -1.
int ChannelSlot(int channel)
{
    return channel >= 1 && channel <= Game::PlayerChannels ? channel - 1 : -1;
}

// Player values belong to the current mini-level while its zone is active.
bool IsCurrentActiveZone(const IMiniLevelZone* zone, int miniLevelId)
{
    return zone && zone->IsActive() && zone->GetZoneId() == miniLevelId;
}

} // namespace

void Game::AddPlayerValue(int channel, int miniLevelId, float amount)
{
    const int slot = ChannelSlot(channel);
    if (slot < 0 || !IsCurrentActiveZone(m_CurrentZone, miniLevelId))
        return;
    // Gathers in the pending array, capped at 1: 0.7 plus 0.5 gives 1. GetPlayerValue reads the
    // other array, so it does not see the amount at once.
    m_PendingPlayerValues[slot] = std::min(1.0f, m_PendingPlayerValues[slot] + amount);
}

float Game::GetPlayerValue(int channel, int miniLevelId) const
{
    const int slot = ChannelSlot(channel);
    // A wrong channel or a zone that is not current and active also reads 0, which a caller cannot
    // tell from a real zero.
    return slot >= 0 && IsCurrentActiveZone(m_CurrentZone, miniLevelId) ? m_PlayerValues[slot] : 0.0f;
}

bool Game::GetPlayerFlag(int channel, int miniLevelId) const
{
    const int slot = ChannelSlot(channel);
    return slot >= 0 && IsCurrentActiveZone(m_CurrentZone, miniLevelId) && m_PlayerFlags[slot];
}

void Game::SetPlayerFlag(int channel, int miniLevelId, bool value)
{
    const int slot = ChannelSlot(channel);
    if (slot >= 0 && IsCurrentActiveZone(m_CurrentZone, miniLevelId))
        m_PlayerFlags[slot] = value;
}

// ---- projection

Math::Vec2 Game::WorldToScreen(const Math::Vec3& point, bool clamp) const
{
    unsigned width = 0, height = 0;
    if (New3D::DX8RenderManager* render = New3D::DX8RenderManager::Inst())
        render->GetDisplayDim(&width, &height);
    const Entities::Camera* camera = Entities::EntitiesManager::Inst().GetFirstCamera();
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // Without a camera or a screen nothing can be placed: the centre of the screen stands in.
    if (!camera || width == 0 || height == 0)
        return clamp ? Math::Vec2(w / 2.0f, h / 2.0f) : Math::Vec2(0.5f, 0.5f);
    // The projection is in pixels. Clamped, it stays one pixel inside the edges; unclamped, it
    // becomes a fraction of the screen that may lie outside 0 to 1. On a screen 800 wide, x = 1000
    // gives 799 or 1.25.
    Math::Vec3 projected;
    camera->ProjectPoint(point, &projected);
    if (clamp)
        return Math::Vec2(ClampTo(projected.x, 1.0f, w - 1.0f), ClampTo(projected.y, 1.0f, h - 1.0f));
    return Math::Vec2(projected.x / w, projected.y / h);
}

// ---- picking and grabbing

RigidBody* Game::PickPiece(const Math::Vec2& point, bool skipHeld)
{
    const Entities::Camera* camera = Entities::EntitiesManager::Inst().GetFirstCamera();
    if (!camera)
        return nullptr;
    // The pick area keeps its size on screen as the view rises.
    const float k = GameManager::Inst().IsSmallScreen() ? 0.15f : 0.1f;
    const GameCameraMode* mode = GetOwner() ? GetOwner()->GetGameCameraMode() : nullptr;
    const float zoom = mode ? mode->GetZoom() : 0.0f;
    // A camera at z = 46 whose half angle has tangent 0.5 spans 46 units; at zoom 0 the radius is
    // 46 * 0.1 / 2.3 = 2, or 3 on a small screen.
    const float radius =
        2.0f * camera->GetPosition().z * std::tan(camera->GetFOV() / 2.0f) * k * (zoom + 1.0f) / 2.3f;
    // Starting from the squared radius makes it the limit: a body exactly on it is not picked, and
    // of two equally near the first in the list wins.
    float best = radius * radius;
    RigidBody* picked = nullptr;
    for (RigidBody* body : m_RigidBodies)
    {
        if (body->GetInteractionType() == 0)
            continue;
        // Leaves out what any cursor holds, so a press cannot take a piece from another cursor.
        // The hover test passes false and does see held pieces.
        if (skipHeld &&
            std::any_of(std::begin(m_CursorStates), std::end(m_CursorStates),
                        [body](const CursorSlot& slot) { return slot.HeldPiece == body->GetId(); }))
            continue;
        // Despite its name, the grab offset is compared directly with the point, as a world
        // position.
        const Math::Vec3 anchor = body->GetGrabOffset();
        const float distance = (point - Math::Vec2(anchor.x, anchor.y)).LengthSq();
        if (distance < best)
        {
            best = distance;
            picked = body;
        }
    }
    return picked;
}

Piece* Game::FindHeldPiece(System::EntityId id)
{
    // Looked up afresh at each call, so a removed entity gives null, as does one that is not a
    // Piece. Id 0 stands for no piece.
    return id == 0 ? nullptr : dynamic_cast<Piece*>(Entities::EntitiesManager::Inst().QueryEntity(id));
}

void Game::SetGrabbedPiece(int cursor, Piece* piece)
{
    // Lets go of the old piece completely, callbacks included, before the new one is taken; a null
    // piece just lets go.
    if (!IsCursorIndex(cursor))
        return;
    CursorSlot& slot = m_CursorStates[cursor];
    Piece* old = FindHeldPiece(slot.HeldPiece);
    // When the held entity is gone, old is null too. Asking for null must then still clear the
    // slot, hence the test for id 0.
    if (piece == old && (piece || slot.HeldPiece == 0))
        return;
    if (slot.HeldPiece != 0)
    {
        // The slot lets go first: a piece's release may destroy it, and its removal must find it let go.
        const System::EntityId oldId = slot.HeldPiece;
        slot.HeldPiece = 0;
        if (old)
        {
            old->SetGrabbed(false);
            old->SetTrailActive(false);
        }
        // The mouse follows cursor 0 alone; the other cursors neither grab nor release it.
        if (cursor == 0)
            Input::InputManager::Inst().GetMouse().Release();
        // The action button was down, so the piece gets the release that matches its press. With
        // PreviousAction cleared, a button still down counts as a new press in ProcessCursors.
        if (slot.PreviousAction)
        {
            if (old)
                old->OnRelease();
            slot.PreviousAction = false;
        }
        // Looked up again by id, because old may no longer exist after OnRelease.
        if (Piece* still = FindHeldPiece(oldId))
            still->OnGrabReleased();
        m_HoldingFlag = 0;
        for (auto& entry : m_Callbacks)
            entry.first->OnAnchorEvent(cursor, false);
    }
    if (!piece)
        return;
    // Only draggable pieces are set up for dragging; a clickable one just occupies the slot.
    if (piece->GetInteractionType() == InteractionDrag)
    {
        piece->SetGrabbed(true);
        piece->BeginDrag();
        piece->SetTrailActive(true);
    }
    if (cursor == 0)
        Input::InputManager::Inst().GetMouse().Grab();
    // Filled before OnGrabbed and the callbacks run, so that whatever they ask finds the piece
    // held.
    slot.HeldPiece = piece->GetId();
    piece->OnGrabbed(cursor);
    for (auto& entry : m_Callbacks)
        entry.first->OnAnchorEvent(cursor, true);
}

void Game::OnCursorPressed(int cursor, const Math::Vec2& point)
{
    if (m_EndState != Playing)
        return;
    if (const UI::Pointer* pointer = PointerOf(cursor))
    {
        const Math::Vec2& screen = pointer->GetPosition();
        Tprintf("%f,%f\n", screen.x, screen.y);
        // A press on the talk bubble closes it and picks nothing.
        if (SATalk::HandlePointerPress(screen))
            return;
    }
    // A press on nothing passes null, which lets go of a piece still held.
    SetGrabbedPiece(cursor, PickPiece(point, true));
}

// ---- the per-step passes

void Game::PreProcessCursorInputs()
{
    // Has to run before ProcessCursors, which copies these inputs and clears Changed.
    for (int i = 0; i < m_CursorCount; ++i)
    {
        Cursor& input = m_CursorInputs[i].Record;
        // The action button toggles every step of a skip, so that whatever waits for a click moves on.
        if (m_Skipping)
            input.Action = !input.Action;
        if (!m_CurrentZone || !HasPlayerControl())
            continue;
        Math::AABB2 bounds;
        m_CurrentZone->GetCameraBounds(bounds, false);
        const Math::Vec2 clamped(ClampTo(input.Position.x, bounds.min.x, bounds.max.x),
                                 ClampTo(input.Position.y, bounds.min.y, bounds.max.y));
        if (clamped == input.Position)
            continue;
        // Changed is dropped only for a press, so letting go outside the bounds still releases the
        // piece.
        input.Position = clamped;
        // A press outside the bounds is not a press.
        if (input.Down)
            input.Changed = false;
    }
}

void Game::ProcessCursors()
{
    // For each cursor a hold that ended is dropped first, then the input is taken over, then
    // grabbing, the pointer's look and the action button follow from it.
    IPieceOwner* owner = GetOwner();
    for (int i = 0; i < m_CursorCount; ++i)
    {
        CursorSlot& state = m_CursorStates[i];
        Cursor& input = m_CursorInputs[i].Record;
        if (state.HeldPiece != 0)
        {
            // A body that is gone or no longer anchored ends the hold before the rest of the step
            // relies on the slot.
            auto* body = dynamic_cast<RigidBody*>(FindHeldPiece(state.HeldPiece));
            if (!body || !body->GetIsAnchored())
                SetGrabbedPiece(i, nullptr);
        }
        if (i == 0 && owner)
        {
            // Has to come before the record is overwritten, as it needs the old position. While
            // the cursor rests, the pointer stays on the dragged piece even if piece or view
            // moves.
            if (state.Record.Position != input.Position)
                owner->SetPointerScreenPosition(
                    WorldToScreen(Math::Vec3(input.Position.x, input.Position.y, 0.0f), true));
            else if (Piece* held = FindHeldPiece(state.HeldPiece);
                     held && held->GetInteractionType() == InteractionDrag)
                owner->SetPointerScreenPosition(WorldToScreen(held->GetGrabOffset(), true));
        }
        state.Record = input;
        // The channel number equals the number of channels, so this is the last slot: channel 5
        // goes to slot 4.
        if (i == 0)
            AddPlayerValue(PlayerChannels, GetCurrentMiniLevelId(), state.Record.Value);
        const bool control = HasPlayerControl();
        // A press without a zone or without player control falls to the second branch and lets go
        // of the held piece.
        if (state.Record.Changed)
        {
            if (state.Record.Down && m_CurrentZone && control)
                OnCursorPressed(i, state.Record.Position);
            else if (state.HeldPiece != 0)
                SetGrabbedPiece(i, nullptr);
        }
        if (UI::Pointer* pointer = PointerOf(i))
        {
            Piece* held = FindHeldPiece(state.HeldPiece);
            // A held piece keeps the pointer's look even when another body lies nearer to the
            // cursor.
            Piece* hover = held ? held : PickPiece(state.Record.Position, false);
            int image = PointerOverDraggable;
            if (!control)
                image = PointerNoControl;
            else if (!hover)
                image = PointerIdle;
            else if (const int type = hover->GetInteractionType();
                     type == InteractionClick || type == InteractionAlsoClick)
                image = PointerOverClickable;
            pointer->SetActivePointerImage(image);
            pointer->SetOpacity(held ? 0.5f : 1.0f);
        }
        if (control && state.Record.Action != state.PreviousAction)
        {
            // A held piece follows the button, with press and release in separate steps.
            if (Piece* held = FindHeldPiece(state.HeldPiece))
            {
                if (state.Record.Action)
                    held->OnPress(i);
                else
                    held->OnRelease();
            }
            else if (state.Record.Action)
            {
                // A click: press and release in the same step.
                if (RigidBody* clicked = PickPiece(state.Record.Position, true))
                {
                    clicked->OnPress(i);
                    clicked->OnRelease();
                }
            }
        }
        // Updated without player control too, so a change of the button made meanwhile is lost,
        // not delivered later.
        state.PreviousAction = state.Record.Action;
        // The edge is used up; left set, a held button would pick again at every step.
        input.Changed = false;
    }
}

void Game::DragHeldPieces()
{
    Utilities::GizmoDrawer& gizmos = Utilities::GizmoDrawer::Inst();
    for (int i = 0; i < m_CursorCount; ++i)
    {
        const CursorSlot& state = m_CursorStates[i];
        const Cursor& cursor = state.Record;
        Piece* held = FindHeldPiece(state.HeldPiece);
        // A piece carried by a parent stays held but is not moved by the cursor.
        if (held && held->GetInteractionType() == InteractionDrag && held->GetParent() == 0)
        {
            held->SetTrailActive(true);
            held->ComputeDragMove(cursor.Position, Math::Vec2(0.0f, 0.0f),
                                  Math::Vec2(m_ViewCentre.x, m_ViewCentre.y));
        }
        // Gizmos show the cursor's state: a cross at its position, a line against its
        // acceleration, a circle of radius 2 while down and one of radius 1 during the action.
        const Math::Color& color = CursorColors[i];
        gizmos.DrawCross2D(cursor.Position, 3.0f, color, 0.0f);
        gizmos.DrawLine2D(cursor.Position,
                          cursor.Position - Math::Vec2(cursor.Acceleration.x, cursor.Acceleration.y), color,
                          0.0f);
        const Math::Vec3 centre(cursor.Position.x, cursor.Position.y, 0.0f);
        if (cursor.Down)
            gizmos.DrawCircle(centre, 2.0f, color, Math::Vec3(0.0f, 0.0f, 1.0f), 32, 0.0f);
        if (cursor.Action)
            gizmos.DrawCircle(centre, 1.0f, color, Math::Vec3(0.0f, 0.0f, 1.0f), 32, 0.0f);
    }
}

} // namespace Vorn
