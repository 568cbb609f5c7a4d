// The immovable collision piece of a level: ground, walls and props. Its outline is a set of 2D segments
// in the piece's own frame, Points and Lines (segment k runs from Points[Lines[2k]] to
// Points[Lines[2k + 1]]), stored with the level or, when Points is empty at load, cut from the collision
// model next to the piece's mesh at the plane of the piece's z. At level start each closed chain of the
// outline becomes 2D line shapes, each with a physics object of its own that the piece owns and frees with
// its collision.
#pragma once

#include "CF/ArrayProperty.h"
#include "Math/Color.h"
#include "Math/Vec2.h"
#include "Math/Vec3.h"
#include "Vorn/RigidBody.h"

#include <memory>

namespace Vorn
{

struct CollisionModel;
class PointHashGrid;

class StaticBody : public RigidBody
{
    CF_DECLARE_CLASS(StaticBody, RigidBody, 0x00781233)
public:
    ~StaticBody() override;

    // Three positions of the model's space and their face normal.
    struct Triangle
    {
        Triangle(const Math::Vec3& a, const Math::Vec3& b, const Math::Vec3& c);
        Math::Vec3 Vertices[3];
        Math::Vec3 Normal;
    };

    // Points closer than this (squared) are one point when segments are added.
    static constexpr float SamePointDistanceSq = 1e-8f;
    // Points closer than this are merged by OptimizeLines.
    static constexpr float MergeDistance = 0.01f;
    // Vertices this close to the slicing plane lie on it.
    static constexpr float PlaneTolerance = 0.0001f;

    // Reads the model file and fills Points and Lines from it.
    void LoadCollisionFile(const System::TString& fileName);
    // Slices every triangle of the model (triangles naming vertices outside their mesh are skipped), then
    // OptimizeLines.
    void SliceCollisionModel(const CollisionModel& model);
    // Adds the triangle's crossing of the plane z = the piece's z.
    void SliceTriangle(const Triangle& triangle);
    // Appends the segment turned so that its left normal does not point against the normal.
    void AddSegment(const Math::Vec2& a, const Math::Vec2& b, const Math::Vec3& normal);
    // The first point of Points within SamePointDistanceSq, appended when there is none.
    int FindOrAddPoint(const Math::Vec2& point);
    // Merges close points and collinear neighbouring segments, then drops unused points.
    void OptimizeLines();
    // The piece's shape: one line, or a composite of the lines (user data: the static object).
    virtual World2D::IShape* BuildCollision();
    static Math::Color GetDebugLineColor(unsigned segment);

    void OnInitialized() override;
    void FeedTransform() override;
    void CameraUpdate(Entities::Camera& camera, unsigned flags) override;
    int GetRenderingLayer() const override;
    void OnGameStart(IPhysicsWorld* world) override;
    // The rigid body's checks, and a LEVEL DESIGN line for an outline that runs counter-clockwise.
    void OnLevelLoaded() override;
    // True when the outline's lines, summed as they run, turn counter-clockwise: each line faces out on
    // its left, so they then face into the solid. False without lines or with a line naming no point.
    bool OutlineRunsCounterClockwise() const;
    bool IsDynamic() override { return false; }

    const bool& GetNotStaticForRaycast() const { return m_NotStaticForRaycast; }
    void SetNotStaticForRaycast(const bool& on) { m_NotStaticForRaycast = on; }
    const CF::ArrayOfVec2s& GetPoints() const { return m_Points; }
    void SetPoints(const CF::ArrayOfVec2s& points) { m_Points = points; }
    const CF::ArrayOfInts& GetLines() const { return m_Lines; }
    void SetLines(const CF::ArrayOfInts& lines) { m_Lines = lines; }

protected:
    // Keeps Points indexed while many segments are added, so that each finds its points at once; nothing
    // but AddSegment and FindOrAddPoint may change Points meanwhile.
    class PointIndexScope
    {
    public:
        explicit PointIndexScope(StaticBody& body);
        ~PointIndexScope();
        PointIndexScope(const PointIndexScope&) = delete;
        PointIndexScope& operator=(const PointIndexScope&) = delete;

    private:
        StaticBody& m_Body;
    };

private:
    int FindOrAddPoint(const Math::Vec2& point, PointHashGrid& index);
    // The segment's two points, when both indices name points.
    bool GetSegment(unsigned segment, Math::Vec2& start, Math::Vec2& end) const;
    VornObject* NewStaticObject();

    bool m_NotStaticForRaycast = false;
    CF::ArrayOfVec2s m_Points{Math::Vec2(0.0f, 0.0f)};
    CF::ArrayOfInts m_Lines{-1};
    std::unique_ptr<PointHashGrid> m_PointIndex; // while a PointIndexScope lasts
};

} // namespace Vorn
