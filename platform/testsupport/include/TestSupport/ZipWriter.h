// Writes a zip package whose entries are stored uncompressed: enough for PhysicsFS to mount it.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace TestSupport
{

// Entries are (path inside the package, contents). False when the file could not be written whole.
bool WriteStoredZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries);

} // namespace TestSupport
