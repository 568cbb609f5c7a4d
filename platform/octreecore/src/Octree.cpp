#include "World/Octree.h"

namespace World
{

namespace
{

float Volume(const Math::AABB& box)
{
    const Math::Vec3 size = box.max - box.min;
    return size.x * size.y * size.z;
}

} // namespace

Octree::Octree(const System::TVector<Math::AABB>& cellBoxes)
{
    m_Cells.resize(cellBoxes.size());
    for (std::size_t i = 0; i < cellBoxes.size(); ++i)
        m_Cells[i].Box = cellBoxes[i];
}

Octree::~Octree()
{
    for (Cell& cell : m_Cells)
    {
        for (auto& entry : cell.Objects)
            entry.second->SetOctreeCell(-1);
    }
}

int Octree::FindCell(const Math::Vec3& point) const
{
    int best = -1;
    float bestVolume = 0.0f;
    for (std::size_t i = 0; i < m_Cells.size(); ++i)
    {
        const Math::AABB& box = m_Cells[i].Box;
        if (box.IsEmpty() || !box.Contains(point))
            continue;
        const float volume = Volume(box);
        if (best < 0 || volume < bestVolume)
        {
            best = static_cast<int>(i);
            bestVolume = volume;
        }
    }
    return best;
}

bool Octree::Link(IPartitionedObject* object)
{
    const Math::AABB& box = object->PGetAABB();
    const int cell = box.IsEmpty() ? -1 : FindCell(box.GetCenter());
    if (cell >= 0 && cell == object->GetOctreeCell())
    {
        auto found = m_Cells[cell].Objects.find(object->PGetId());
        if (found != m_Cells[cell].Objects.end() && found->second == object)
            return true;
    }
    UnLink(object);
    if (cell < 0)
        return false;
    m_Cells[cell].Objects[object->PGetId()] = object;
    object->SetOctreeCell(cell);
    return true;
}

void Octree::UnLink(IPartitionedObject* object)
{
    const int cell = object->GetOctreeCell();
    if (cell < 0 || static_cast<std::size_t>(cell) >= m_Cells.size())
        return;
    PartitionedObjects& objects = m_Cells[cell].Objects;
    auto found = objects.find(object->PGetId());
    if (found != objects.end() && found->second == object)
        objects.erase(found);
    object->SetOctreeCell(-1);
}

} // namespace World
