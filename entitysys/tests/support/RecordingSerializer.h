// A serializer that notes the records an object writes, by name, in order ("Parent_" for custom ones).
#pragma once

#include "CF/ISerializer.h"
#include "System/EntityId.h"
#include "System/TString.h"

#include <string>
#include <vector>

namespace EntityTest
{

class RecordingSerializer : public CF::ISerializer
{
public:
    void Open(CF::IPropContainer*, CF::SerializeCallback*) override {}
    void Close(CF::IPropContainer*) override {}
    void Serialize(const System::TString& name, const void*, CF::PropType, CF::SerializeCallback*) override
    {
        Records.push_back(name);
    }
    void SerializeCustom(const System::TString& name, const void* value, CF::PropType type,
                         CF::SerializeCallback*) override
    {
        Records.push_back(name + "_");
        if (type == CF::PRT_EntityId)
            CustomIds.push_back(*static_cast<const System::EntityId*>(value));
    }

    std::vector<std::string> Records;
    std::vector<System::EntityId> CustomIds;
};

} // namespace EntityTest
