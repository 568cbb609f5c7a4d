// A message between entities and managers: a type number, typed payloads, an event flag, a veto flag and
// a script label. Receivers dispatch it on its type through their response tables; what each payload
// means is the sender's and receiver's business. Messages are plain values: copies are independent.
#pragma once

#include "Math/Mat4.h"
#include "Math/Vec3.h"
#include "System/TString.h"
#include "System/TVector.h"

namespace Msg
{

class Message
{
public:
    Message();
    explicit Message(unsigned type);
    Message(const Message& other);
    Message& operator=(const Message& other);
    ~Message();

    unsigned GetType() const { return m_Type; }
    void SetType(unsigned type) { m_Type = type; }

    int GetIntData() const { return m_IntData; }
    void SetIntData(int value) { m_IntData = value; }
    float GetFloatData() const { return m_FloatData; }
    void SetFloatData(float value) { m_FloatData = value; }
    bool GetBoolData() const { return m_BoolData; }
    void SetBoolData(bool value) { m_BoolData = value; }
    const Math::Vec3& GetVectorData() const { return m_VectorData; }
    void SetVectorData(const Math::Vec3& value) { m_VectorData = value; }
    // Identity until set.
    const Math::Mat4& GetTransformData() const { return m_TransformData; }
    void SetTransformData(const Math::Mat4& value) { m_TransformData = value; }
    const System::TString& GetStringData() const { return m_StringData; }
    void SetStringData(const System::TString& value) { m_StringData = value; }
    // A pointer the message carries, not owns.
    void* GetVoidData() const { return m_VoidData; }
    void SetVoidData(void* value) { m_VoidData = value; }
    const System::TVector<int>& GetIntArrayData() const { return m_IntArrayData; }
    void SetIntArrayData(const System::TVector<int>& values) { m_IntArrayData = values; }

    const System::TString& GetScriptLabel() const { return m_ScriptLabel; }
    void SetScriptLabel(const System::TString& label) { m_ScriptLabel = label; }

    // Set while an emitted event is handled by its emitter; cleared for the receivers it goes on to.
    bool IsEvent() const { return m_Event; }
    void SetEvent(bool event) { m_Event = event; }

    // Handlers receive the message const and veto it to stop it going further (to controllers, to
    // states); so the flag can be set on a const message.
    bool IsVeto() const { return m_Veto; }
    void SetVeto(bool veto) const { m_Veto = veto; }

private:
    unsigned m_Type = 0;
    int m_IntData = 0;
    float m_FloatData = 0.0f;
    bool m_BoolData = false;
    bool m_Event = false;
    mutable bool m_Veto = false;
    void* m_VoidData = nullptr;
    Math::Vec3 m_VectorData;
    Math::Mat4 m_TransformData;
    System::TString m_StringData;
    System::TString m_ScriptLabel;
    System::TVector<int> m_IntArrayData;
};

} // namespace Msg
