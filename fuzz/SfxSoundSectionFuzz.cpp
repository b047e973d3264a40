// The sound controller's and the sfx attributes' sections of the object record on hostile bytes:
// byte 0 is the record version, byte 1 chooses the reader (even: sound, odd: sfx), the rest is the
// section. The work folder holds one sound bank ("Fx"), and a particle system ("Smoke") and a trail
// ("Ribbon") stay loaded, so that names can resolve. What a reader
// kept is written and read back at the current version twice; the last two writings must be equal.
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSfxAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Sound/SoundController.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleSystem.h"
#include "ScratchWorkPath.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

using namespace Corvane::EngineCore;

using FuzzSupport::ScratchWorkPath;

namespace {

// Feeds one section of hostile bytes to the first of three fresh objects and passes the result
// down a chain: object 0 is saved and loaded into object 1, which is saved and loaded into object
// 2. The process aborts if the reader ends beyond its input or if the writings of objects 1 and 2
// differ. The kernel, the scratch folder and the resources held here are set up once, on the first
// input of acceptable size, and shared by later inputs, while the objects live for one input.
Resource *apHeld[2] = { };                                          // kept loaded for the whole run

// Only the slash after the root is added here, so the directory names must bring their own
// separators.
void WriteResource( const std::string &sRoot, uint32_t iType, const char *pName, const std::string &sBytes )
{
    ResourceFactory *f = Kernel::GetInstance()->pResourceFactory;
    const std::string sFolder = sRoot + "/" + f->GetRootDirectory().GetSafeBuffer() + f->GetDirectory(iType).GetSafeBuffer();
    std::error_code e;
    std::filesystem::create_directories(sFolder, e);
    std::ofstream(sFolder + pName + "." + f->GetExtension(iType, 0).GetSafeBuffer(), std::ios::binary) << sBytes;
}

// Lowest byte first: 1 becomes 01 00 00 00. The brace list keeps the zero bytes, which a C string
// would end at.
std::string U32( uint32_t v )       { return std::string{ char(v), char(v >> 8), char(v >> 16), char(v >> 24) }; }
// Length, then the characters without a terminator: "Fx" gives 02 00 00 00 46 78.
std::string Str( const char *p )    { return U32(uint32_t(std::strlen(p))) + p; }

bool SameBytes( File &a, File &b )
{
    return a.GetLength() == b.GetLength() &&
           (a.GetLength() == 0 || std::memcmp(a.GetStream().GetData(0), b.GetStream().GetData(0), a.GetLength()) == 0);
}

// Loads the section into the first object's part, then writes and reads it through the other two
template <typename Load, typename Save, typename Run>
void RoundTrip( Object *const *aObjects, File &oIn, uint8_t iVersion, Load fLoad, Save fSave, Run fRun )
{
    fLoad(aObjects[0], oIn, iVersion);
    // An offset equal to the length is fine: the reader has used the whole section.
    if (oIn.GetOffset() > oIn.GetLength()) std::abort();
    fRun(aObjects[0]);
    File aOut[3];
    for (int i = 0; i < 3; ++i)
    {
        // Each writing is rewound before it is loaded. The third is only compared, as there is no
        // fourth object to read it.
        aOut[i].OpenForSave("", true);
        fSave(aObjects[i], aOut[i]);
        aOut[i].Goto(0);
        if (i < 2) fLoad(aObjects[i + 1], aOut[i], Object::kFileVersion);
    }
    // Writing 0 is left out because its object took the raw input, perhaps of another version, and
    // the calls of fRun. Objects 1 and 2 were filled by the current version's reader alone.
    if (!SameBytes(aOut[1], aOut[2])) std::abort();
    for (File &f : aOut) f.Discard();
}

void SoundSection( Object *const *aObjects, File &oIn, uint8_t iVersion )
{
    // The lambdas below use the controller unchecked, so all three must exist first. On an early
    // return the caller still releases the objects.
    for (int i = 0; i < 3; ++i) if (!aObjects[i]->CreateSoundController()) return;
    RoundTrip(aObjects, oIn, iVersion,
        []( Object *p, File &f, uint8_t v ) { p->GetSoundController()->Load(f, v); },
        []( Object *p, File &f ) { p->GetSoundController()->Save(f); },
        []( Object *p )
        {
            SoundController *c = p->GetSoundController();
            // Index 0 is played even if the section gave no sound.
            c->PlaySoundA(0, 1.0f, true, 1.0f);
            c->SetAttenuationRolloffFactor(c->GetAttenuationRolloffFactor() * 2.0f);
            c->AutoPauseAllSounds(true);
            c->AutoPauseAllSounds(false);
            c->RunOneFrame(0.016f);
        });
}

void SfxSection( Object *const *aObjects, File &oIn, uint8_t iVersion )
{
    RoundTrip(aObjects, oIn, iVersion,
        []( Object *p, File &f, uint8_t v ) { p->GetSfxAttributes()->Load(f, v); },
        []( Object *p, File &f ) { p->GetSfxAttributes()->Save(f); },
        []( Object *p )
        {
            ObjectSfxAttributes *a = p->GetSfxAttributes();
            a->AddParticleVortexField();
            a->AddParticleAttractorField(0);
            // The second step runs on the state the first one left.
            for (int i = 0; i < 2; ++i) a->OnObjectRunOneFrame(0.02f);
            Box b;
            a->ComputeBoundingBox(b);
            a->RemoveParticleAttractorField(0);
            a->OnObjectReinit();
        });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize < 2 || iSize > (1u << 20)) return 0;
    Log::Enable(false);
    static const bool bKernel = Kernel::GetInstance()->Init(Kernel::kModeClient);
    static ScratchWorkPath oScratch;
    static const bool bFiles = [ ]( )
    {
        if (!bKernel || oScratch.sRoot.empty()) return false;
        // 7 + 1 + 4 + 4 + 8 = 24 bytes.
        WriteResource(oScratch.sRoot, Resource::kTypeSoundBank, "Fx", Str("NcX") + char(2) + U32(1) + U32(0) + Str("Shot"));
        ResourceFactory *f = Kernel::GetInstance()->pResourceFactory;
        auto *pSystem = static_cast<GFXParticleSystem *>(f->CreatePersistantResource(Resource::kTypeParticleSystem, String("Smoke")));
        if (pSystem) pSystem->SetSystemUseSynchronousUpdate(true);
        apHeld[0] = pSystem;
        apHeld[1] = f->CreatePersistantResource(Resource::kTypeTrail, String("Ribbon"));
        return apHeld[0] && apHeld[1];
    }();
    if (!bFiles) return 0;
    ObjectFactory *pFactory = Kernel::GetInstance()->GetObjectFactory();

    File oIn;
    oIn.OpenForSave("", true);
    oIn.GetStream().AddData(uint32_t(iSize - 2), pData + 2);
    oIn.Goto(0);
    const bool bSfx = (pData[1] & 1) != 0;
    // SfxSection uses GetSfxAttributes() unchecked, so it relies on the object type, whereas
    // SoundSection creates its controller itself.
    const uint32_t iType = bSfx ? Object::kTypeSfx : Object::kTypeDummy;
    Object *aObjects[3] = { pFactory->CreateObject(iType, 0), pFactory->CreateObject(iType, 0), pFactory->CreateObject(iType, 0) };
    if (aObjects[0] && aObjects[1] && aObjects[2])
    {
        if (bSfx) SfxSection(aObjects, oIn, pData[0]);
        else      SoundSection(aObjects, oIn, pData[0]);
    }
    // Creation may have failed for some of the three, so each pointer is tested by itself.
    for (Object *p : aObjects) if (p) p->Release();
    oIn.Discard();
    return 0;
}
