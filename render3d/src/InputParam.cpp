/*
 * Resolves float parameters that are either literal numbers or references to named values kept by
 * the render manager. Parsing turns a name into an index, and reading follows that index to the
 * value at that moment. A name may therefore be used before its value is set.
 */
#include "New3D/InputParam.h"

#include "New3D/DX8RenderManager.h"
#include "System/Log.h"

#include <cstdlib>

namespace New3D
{

namespace InputParam
{

void Float::setValue(float value)
{
    m_Value = value;
    m_Literal = true;
}

// A leading $ marks a name: "$glow" asks for the index of "glow", while "0.5" is a literal.
void Float::parse(const System::TString& text)
{
    if (text.empty() || text[0] != '$')
    {
        if (!m_Literal)
            m_Value = 0.0f; // the word held an index
        m_Literal = true;
        char* end = nullptr;
        const float value = std::strtof(text.c_str(), &end);
        // Text that does not start with a number keeps the literal value held before.
        if (end != text.c_str())
            m_Value = value;
        return;
    }
    DX8RenderManager* renderManager = DX8RenderManager::Inst();
    if (!renderManager)
    {
        Tprintf("ERROR> No render manager to register the input param \"%s\"\n", text.c_str() + 1);
        return;
    }
    m_Literal = false;
    m_Index = renderManager->GetInputParamId(text.substr(1));
}

float Float::getValue() const
{
    if (m_Literal)
        return m_Value;
    const DX8RenderManager* renderManager = DX8RenderManager::Inst();
    int index = m_Index;
    // A named value may itself refer to another name, so the references are followed until a
    // literal turns up.
    for (std::size_t visited = 0;; ++visited)
    {
        const Base* value = renderManager ? renderManager->GetInputParamValue(index) : nullptr;
        // An empty slot or a value of another type ends the search, and the result is 0 with a
        // logged error.
        if (!value || value->GetTypeCode() != TypeCode)
            break;
        const Float& named = static_cast<const Float&>(*value);
        if (named.m_Literal)
            return named.m_Value;
        // More named values than the registry holds: the chain has met one of them twice.
        if (visited == renderManager->GetInputParamCount())
        {
            Tprintf("ERROR> Input param chain loops back on itself\n");
            return 0.0f;
        }
        index = named.m_Index;
    }
    Tprintf("ERROR> Trying to use an input param that is not initialized\n");
    return 0.0f;
}

} // namespace InputParam

// Looks a name up or adds it. A new name takes the next free index, with a null value until
// SetInputParamValue fills it.
int DX8RenderManager::GetInputParamId(const System::TString& name)
{
    auto found = m_InputParamNames.find(name);
    if (found != m_InputParamNames.end())
        return found->second;
    Tprintf("Creating input param \"%s\"\n", name.c_str());
    const int index = static_cast<int>(m_InputParamValues.size());
    m_InputParamNames.emplace(name, index);
    m_InputParamValues.push_back(nullptr);
    return index;
}

InputParam::Base* DX8RenderManager::GetInputParamValue(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_InputParamValues.size())
        return nullptr;
    return m_InputParamValues[index];
}

void DX8RenderManager::SetInputParamValue(int index, InputParam::Base* value)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_InputParamValues.size())
    {
        Tprintf("ERROR> No input param has the index %d\n", index);
        return;
    }
    // The pointer itself is stored, so the value must outlive its use here.
    m_InputParamValues[index] = value;
}

} // namespace New3D
