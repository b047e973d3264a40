#include "EngineCore/HighLevel/Sound/SoundController.h"
#include "EngineCore/HighLevel/Sound/SoundBank.h"
#include "EngineCore/LowLevel/Core/File.h"

namespace Corvane { namespace EngineCore {

SoundController::~SoundController( )
{
    if (pSoundBank) pSoundBank->Release();
    pSoundBank = nullptr;
    aSounds.RemoveAll();
}

bool SoundController::RunOneFrame( float )
{
    return true;
}

void SoundController::OnObjectUpdate( )
{
}

void SoundController::AutoPauseAllSounds( bool )
{
}

bool SoundController::SearchReferencedResources( Resource::Type, Array<ResourceRef, 0> &, bool ) const
{
    return false;
}

bool SoundController::Reinit( )
{
    return true;
}

bool SoundController::Copy( const SoundController *pSource )
{
    if (pSource == nullptr) return false;
    if (pSource->pSoundBank != pSoundBank)
    {
        if (pSoundBank) pSoundBank->Release();
        pSoundBank = pSource->pSoundBank;
        if (pSoundBank) pSoundBank->AddRef();
    }
    iFlags = (iFlags & ~kFlagDistanceAttenuation) | (pSource->iFlags & kFlagDistanceAttenuation);
    SetAttenuationReferenceDistance(pSource->fAttenuationReferenceDistance);
    SetAttenuationRolloffFactor(pSource->fAttenuationRolloffFactor);
    return true;
}

bool SoundController::Load( File &oFile, uint8_t )
{
    if (!oFile.BeginReadSection()) return false;
    return oFile.EndReadSection();
}

bool SoundController::Save( File &oFile ) const
{
    if (!oFile.BeginWriteSection()) return false;
    return oFile.EndWriteSection();
}

}} // namespace Corvane::EngineCore
