#include "EngineCore/LowLevel/Movie/MOVMovie.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

namespace Corvane { namespace EngineCore {

MOVMovie::~MOVMovie( )
{
    if (pTexture) pTexture->Release();
}

bool MOVMovie::Create( MOVMovie **ppOut )
{
    MOVMovie *p = Memory::New<MOVMovie>();
    if (ppOut) *ppOut = p;
    if (p == nullptr)
    {
        Log::Error(0, "Not enough memory to allocate movie");
        return false;
    }
    return true;
}

void MOVMovie::Release( )
{
    if (!DropReference()) return;
    MOVMovie *p = this;
    Memory::Delete(p);
}

bool MOVMovie::Play( )
{
    iStateFlags &= ~(kStatePaused | kStateStartOnFirstUse);
    return true;
}

void MOVMovie::Pause( )
{
    iStateFlags = (iStateFlags | kStatePaused) & ~kStateStartOnFirstUse;
}

void MOVMovie::Stop( )
{
    iStateFlags = (iStateFlags | kStatePaused | kStateWantStop) & ~kStateStartOnFirstUse;
}

float MOVMovie::OGGStreamGetPlaybackProgress( ) const
{
    if (eStreamKind != kStreamOgg || iStreamSize == 0) return 0.0f;
    if (iBytesConsumed >= iStreamSize) return bStreamed ? 0.99f : 1.0f;
    const float f = float(iBytesConsumed) / float(iStreamSize);
    return f > 0.99f ? 0.99f : f;
}

bool MOVMovie::Load( )
{
    // No decoder yet: the stream cannot be opened.
    eStreamKind = kStreamNone;
    Log::WarningF(3, "Error while opening movie '%s'", sName.GetSafeBuffer());
    return false;
}

}} // namespace Corvane::EngineCore
