// Render input parameters: values a material can follow at run time instead of a fixed number.
// The game creates the parameter objects, stores them in the render manager's registry by name
// (DX8RenderManager::GetInputParamId, SetInputParamValue) and changes them; materials read them.
// The registry does not own the objects.
#pragma once

#include "System/TString.h"

#include <cstdint>

namespace New3D
{
namespace InputParam
{

class Base
{
public:
    virtual ~Base() = default;
    virtual std::uint32_t GetTypeCode() const = 0;
};

// A float that is either a literal or a named render input parameter, read anew at each use.
class Float : public Base
{
public:
    static constexpr std::uint32_t TypeCode = 0x42C45D9A;

    std::uint32_t GetTypeCode() const override { return TypeCode; }

    // Makes it a literal.
    void setValue(float value);
    // "$Name" names a parameter (registering the name when it is new); any other text is read as a
    // decimal number, and text that does not start with one leaves the value as it was.
    void parse(const System::TString& text);
    // The literal, or the value the named parameter leads to; 0.0 with an error line when the chain
    // meets a parameter that has no value or leads back to itself.
    float getValue() const;

    bool IsLiteral() const { return m_Literal; }
    // The parameter index of a named value.
    int GetIndex() const { return m_Index; }

private:
    union
    {
        float m_Value = 0.0f;
        int m_Index;
    };
    bool m_Literal = true;
};

} // namespace InputParam
} // namespace New3D
