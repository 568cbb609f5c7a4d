#include "ScenesRig.h"

#include "CF/XMLSerializer.h"
#include "Entities/AnimatedActor.h"
#include "Entities/EffectActor.h"
#include "Scripting/ScriptingManager.h"
#include "System/MemoryStream.h"
#include "support/CameraRig.h"

#include <lua.hpp>

namespace ScenesTest
{

ScenesRig::ScenesRig()
{
    CameraTest::RegisterCameraClasses();
    Entities::AnimatedActor::RegClass();
    Entities::LoadStatics_Effects();
    CF::ClassFactory::Inst().BuildInheritanceTable();
    Scripting::ScriptingManager::CreateInst();
    m_Camera = AddCamera(1);
    m_CameraManager = static_cast<Cam::CameraManager*>(Cam::CameraManager::Inst());
    m_CameraManager->SetCamera(m_Camera);
    Scenes::ScenesManager::CreateInst().SetCameraManager(m_CameraManager);
}

ScenesRig::~ScenesRig()
{
    Scenes::ScenesManager::DestroyInst();
    Manager().Flush();
    Manager().ClearScene(false);
    Manager().Flush();
    m_CameraManager->Destruct(true);
    Scripting::ScriptingManager::DestroyInst();
}

void ScenesRig::WriteSceneFile(const std::string& path, const std::vector<CF::IPropContainer*>& objects) const
{
    std::vector<char> buffer(1 << 20);
    System::MemoryStream stream(buffer.data(), buffer.size(), false);
    stream.Write("<Scene>\n", 8);
    CF::XMLSerializer serializer(stream);
    for (CF::IPropContainer* object : objects)
    {
        serializer.Open(object, nullptr);
        object->Serialize(&serializer, nullptr);
        serializer.Close(object);
        object->Destruct(true);
    }
    stream.Write("</Scene>\n", 9);
    WriteText(path, std::string(buffer.data(), stream.Tell()));
}

void ScenesRig::WriteText(const std::string& path, const std::string& text) const
{
    WriteFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::string RunLua(const std::string& chunk)
{
    lua_State* state = Scripting::ScriptingManager::Inst()->GetLuaState();
    const int top = lua_gettop(state);
    std::string result;
    if (luaL_loadstring(state, chunk.c_str()) != 0 || lua_pcall(state, 0, 1, 0) != 0)
    {
        result = lua_tostring(state, -1);
        const std::string::size_type position = result.find("\"]:");
        if (result.rfind("[string \"", 0) == 0 && position != std::string::npos)
            result.erase(0, result.find(": ", position) + 2);
    }
    else if (!lua_isnil(state, -1))
    {
        lua_getglobal(state, "tostring");
        lua_insert(state, -2);
        lua_call(state, 1, 1);
        result = lua_tostring(state, -1);
    }
    lua_settop(state, top);
    return result;
}

std::string LuaArgumentError(const std::string& function, int argument, const std::string& given,
                             const std::string& expected)
{
    return "error in function '" + function + "'.\n     argument #" + std::to_string(argument) + " is '" +
           given + "'; '" + expected + "' expected.\n";
}

std::string LuaSelfError(const std::string& operation)
{
    return "invalid 'self' in function '" + operation + "'";
}

} // namespace ScenesTest
