#include "DataBuilder/GameData.h"

#include "DataBuilder/DefaultAssets.h"

namespace DataBuilder
{

bool WriteGameData()
{
    return WriteDefaultAssets();
}

} // namespace DataBuilder
