// The device side of a material. It owns one MaterialData and records each pass into one device
// state block; binding a pass applies that block and adds the few states that depend on the draw
// (shadow receiving, skinning, texture matrices). Animated materials (texture-coordinate or colour
// effects) are updated once per frame in which they were drawn. A device-loss participant: state
// blocks go with the device and are recorded again after the reset.
//
// The material manager makes and hands out materials; only the render manager binds them.
#pragma once

#include "New3D/ILoosable.h"
#include "System/ClassId.h"
#include "System/EntityId.h"
#include "System/TString.h"

#include <cstdint>

namespace New3D
{

class DX8RenderManager;
class MaterialData;

class DX8Material : public ILoosable
{
public:
    // The resource kind of materials, which System::ManagedPointer<DX8Material> handles name.
    static constexpr System::ClassId ResourceClassId = 0x8063B551;

    // Takes ownership of data (may be null), registers for device loss and records the passes.
    explicit DX8Material(MaterialData* data = nullptr);
    ~DX8Material() override;
    DX8Material(const DX8Material&) = delete;
    DX8Material& operator=(const DX8Material&) = delete;

    MaterialData* GetData() { return m_Data; }
    const MaterialData* GetData() const { return m_Data; }
    // Destroys the old data and records the new.
    void SetData(MaterialData* data);

    // These need data with at least one pass.
    System::EntityId GetId() const;
    void SetId(System::EntityId id);
    const System::TString& GetName() const;
    void SetName(const System::TString& name);
    int GetNumPasses() const;
    System::EntityId GetMainTextureInstanceId() const;
    // Pass 0 blends: blending on, or a blend other than One/Zero.
    bool IsTransparent() const;
    bool UseAlphaTest() const;

    bool NeedsUpdate() const { return m_NeedsUpdate; }
    // The frame at which the render manager last queued the material.
    int GetTag() const { return m_Tag; }
    void SetTag(int tag) const { m_Tag = tag; }
    // Advances the effects by the elapsed time in milliseconds.
    void Update(float dtMs);
    // Puts one pass on the render manager's device; called by its state application only.
    void Bind(DX8RenderManager* renderManager, unsigned pass, bool shadowFlag, bool shaderPass) const;

    // Records every pass into a new state block.
    void Restore() override;
    // Deletes every recorded state block.
    void Remove() override;

private:
    MaterialData* m_Data;
    std::uint32_t* m_StateBlocks = nullptr; // one per pass while recorded
    mutable int m_Tag = 0;
    bool m_NeedsUpdate = false;
};

} // namespace New3D
