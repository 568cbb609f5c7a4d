/*
 * Gives sounds neutral defaults: loading fails, the length is zero and playing returns -1.
 */
#include "Sound/ISound.h"

namespace Sound
{

ISound::~ISound() = default;

bool ISound::Load(const System::TString&)
{
    return false;
}

float ISound::GetLength()
{
    return 0.0f;
}

int ISound::Play(float, float, float, bool, int)
{
    return -1;
}

void ISound::Clear() {}

} // namespace Sound
