/*
 * Implements a reference-counted cube resource whose file ends after its header, so Load succeeds
 * as soon as the header check passes and Save writes nothing further.
 */
#include "EngineCore/LowLevel/Graphics/GFXTextureCube.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"

namespace Corvane { namespace EngineCore {

GFXTextureCube::GFXTextureCube( ) : Resource(kTypeTextureCube)
{
    iFlags = kFlagSavable;
}

bool GFXTextureCube::Create( GFXTextureCube **ppOut )
{
    GFXTextureCube *p = Memory::New<GFXTextureCube>();
    if (ppOut) *ppOut = p;
    if (p == nullptr)
    {
        Log::Error(0, "Not enough memory to allocate texture cube.");
        return false;
    }
    return true;
}

void GFXTextureCube::Release( )
{
    // While other references remain, the object stays alive; otherwise it deletes itself, so
    // callers must not use their pointer after giving up their reference.
    if (!DropReference()) return;
    GFXTextureCube *p = this;
    Memory::Delete(p);
}

bool GFXTextureCube::CreateNormalizationCubemap( uint16_t, Usage )
{
    return false;
}

bool GFXTextureCube::Load( )
{
    File oFile;
    uint8_t iVersion = 0;
    if (!OpenForLoadAndCheckHeader(oFile, iVersion, kFileVersion)) return false;
    oFile.Close();
    return true;
}

bool GFXTextureCube::Save( )
{
    File oFile;
    if (!OpenForSaveAndSaveHeader(oFile, kFileVersion)) return false;
    oFile.Close();
    return true;
}

}} // namespace Corvane::EngineCore
