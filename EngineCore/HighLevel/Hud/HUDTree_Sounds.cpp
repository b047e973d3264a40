// The HUD sounds: sounds of the tree's sound bank played on sound device channels that the tree
// tracks by sound index. Only sounds that were played have an entry: the bank chooses its sound
// identifiers, and a list covering every index up to the highest would grow with them.

#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/HighLevel/Sound/SoundBank.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"

namespace Corvane { namespace EngineCore {

SNDDevice *HUDTree::GetSoundDevice( )
{
    return Kernel::GetInstance()->pSNDDevice;
}

void HUDTree::SetSoundBank( SoundBank *p )
{
    if (p == pSoundBank) return;
    if (pSoundBank)
    {
        StopAllSounds();
        pSoundBank->Release();
    }
    pSoundBank = p;
    if (p) p->AddRef();
}

void HUDTree::PlayASound( uint32_t iIndex, float fVolume, bool bLoop )
{
    if (pSoundBank == nullptr || iIndex >= pSoundBank->GetSoundIDLimit()) return;
    SNDSound *pSound = pSoundBank->GetSound(iIndex);
    SNDDevice *pDevice = GetSoundDevice();
    if (pSound == nullptr || pDevice == nullptr) return;
    if (const int32_t *pChannel = oSoundChannels.Get(iIndex))
    {
        // A playing sound is neither restarted nor changed; a paused one resumes with the new settings.
        if (!pDevice->IsChannelPaused(*pChannel)) return;
        pDevice->PauseChannel(*pChannel, false);
        pDevice->SetSoundChannelVolume(*pChannel, fVolume);
        pDevice->SetChannelLooping(*pChannel, bLoop);
        return;
    }
    const int iChannel = pDevice->Play(pSound, fVolume, bLoop, 0.5f, 0.0f, false, nullptr, 0.0f, 1.0f);
    if (iChannel < 0) return;
    // A channel the tree could not keep track of would play on out of its reach.
    if (!oSoundChannels.Add(iIndex, iChannel)) pDevice->StopChannel(iChannel);
}

void HUDTree::PauseSound( uint32_t iIndex )
{
    const int32_t *pChannel = (pSoundBank && iIndex < pSoundBank->GetSoundIDLimit()) ? oSoundChannels.Get(iIndex) : nullptr;
    if (pChannel && GetSoundDevice()) GetSoundDevice()->PauseChannel(*pChannel, true);
}

void HUDTree::ResumeSound( uint32_t iIndex )
{
    const int32_t *pChannel = (pSoundBank && iIndex < pSoundBank->GetSoundIDLimit()) ? oSoundChannels.Get(iIndex) : nullptr;
    if (pChannel && GetSoundDevice()) GetSoundDevice()->PauseChannel(*pChannel, false);
}

void HUDTree::StopSound( uint32_t iIndex )
{
    const int32_t *pChannel = (pSoundBank && iIndex < pSoundBank->GetSoundIDLimit()) ? oSoundChannels.Get(iIndex) : nullptr;
    // A channel that would not stop keeps its entry.
    if (pChannel && GetSoundDevice() && GetSoundDevice()->StopChannel(*pChannel)) oSoundChannels.Remove(iIndex);
}

void HUDTree::SetSoundVolume( uint32_t iIndex, float fVolume )
{
    const int32_t *pChannel = (pSoundBank && iIndex < pSoundBank->GetSoundIDLimit()) ? oSoundChannels.Get(iIndex) : nullptr;
    if (pChannel && GetSoundDevice()) GetSoundDevice()->SetSoundChannelVolume(*pChannel, fVolume);
}

void HUDTree::StopAllSounds( )
{
    SNDDevice *pDevice = GetSoundDevice();
    if (pDevice && pDevice->IsSuspended()) return;
    for (uint32_t i = 0; pDevice && i < oSoundChannels.GetCount(); ++i) pDevice->StopChannel(*oSoundChannels.GetAt(i));
    oSoundChannels.RemoveAll(false);
}

float HUDTree::GetSoundPlaybackProgress( uint32_t iIndex ) const
{
    const int32_t *pChannel = pSoundBank ? oSoundChannels.Get(iIndex) : nullptr;
    return (pChannel && GetSoundDevice()) ? GetSoundDevice()->GetChannelPlaybackProgress(*pChannel) : 0.0f;
}

bool HUDTree::IsSoundPlaying( uint32_t iIndex ) const
{
    return pSoundBank && oSoundChannels.Contains(iIndex);
}

bool HUDTree::IsSoundPaused( uint32_t iIndex ) const
{
    const int32_t *pChannel = pSoundBank ? oSoundChannels.Get(iIndex) : nullptr;
    return pChannel && GetSoundDevice() && GetSoundDevice()->IsChannelPaused(*pChannel);
}

void HUDTree::RefreshSoundChannels( SNDDevice *pDevice )
{
    if (pSoundBank == nullptr || oSoundChannels.IsEmpty() || pDevice == nullptr || pDevice->IsSuspended()) return;
    for (uint32_t i = oSoundChannels.GetCount(); i-- > 0; )
        if (!pDevice->IsChannelPlaying(*oSoundChannels.GetAt(i))) oSoundChannels.RemoveAt(i);
}

}} // namespace Corvane::EngineCore
