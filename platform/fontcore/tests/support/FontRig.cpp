/*
 * Builds and takes down the surroundings of a font test. The constructor selects the back-end,
 * mounts the scratch folder, creates the managers and copies the face into the folder; Open then
 * starts the display. Files written later land in the same mounted folder, where the font manager
 * finds them by relative path.
 */
#include "FontRig.h"

#include "New3D/MaterialManager.h"
#include "New3D/TextureManager.h"
#include "System/FileAccessor.h"
#include "System/ManagersManager.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace FontSupport
{

const char* const kDejaVuSansPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

FontRig::FontRig(D3D8::Backend backend)
{
    D3D8::SelectBackend(backend);
    D3D8::RecordingSetup::Inst().Defaults();
    System::FileAccessor::CreateInst().Mount("~", m_Data.Path().c_str(), System::FileAccessor::Read);
    m_Renderer = New3D::DX8RenderManager::CreateInst();
    New3D::TextureManager::CreateInst();
    New3D::MaterialManager::CreateInst();
    m_Data.WriteFile("fonts/DejaVuSans.ttf", DejaVuBytes());
}

FontRig::~FontRig()
{
    // The managers end while the file accessor and the scratch folder still exist; the folder is a
    // member and goes after this body.
    System::ManagersManager::Inst().Finalize();
    System::FileAccessor::DestroyInst();
    // Puts the shared settings back, so a rig on another back-end does not affect the next test.
    D3D8::RecordingSetup::Inst().Defaults();
    D3D8::SelectBackend(D3D8::Backend::Recording);
}

bool FontRig::Open(unsigned width, unsigned height)
{
    m_Info.Width = width;
    m_Info.Height = height;
    return m_Renderer->InitDisplay(D3D8::MainWindowToken(), &m_Info);
}

void FontRig::Write(const std::string& path, const std::string& contents) const
{
    m_Data.WriteFile(path, contents);
}

void FontRig::WriteDejaVuFont(const std::string& name, unsigned pixelSize, const std::string& ranges) const
{
    std::ostringstream text;
    text << "[Font]\nFace = DejaVuSans.ttf\nPixelSize = " << pixelSize << "\nRanges = " << ranges << "\n";
    m_Data.WriteFile("fonts/" + name + ".fnt", text.str());
}

std::string FontRig::DejaVuBytes()
{
    std::ifstream file(kDejaVuSansPath, std::ios::binary);
    // A face that cannot be opened gives an empty string, not an error.
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

D3D8::IRecordingDevice* FontRig::Recorder() const
{
    return D3D8::IRecordingDevice::From(m_Renderer->GetDirect3DDevice());
}

} // namespace FontSupport
