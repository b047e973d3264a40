#pragma once
// A stand-in for a back-end's hardware vertex and index buffers, for tests of code that makes
// device copies. While it lives, the null back-end's table holds its variants: every create gives
// the next handle (from 1) with a device copy of the asked size, updates copy into it and are
// listed, destroys forget the handle. The previous entries come back at destruction.
//
//   GFXBufferBackEnd oBackEnd;                       // on a device initialised with the null driver
//   oBackEnd.bRefuse = true;                         // creates answer false from now on
//   EXPECT_EQ(oBackEnd.aUpdates.back().iSize, 320u);
//
// GFXBufferTestDevice is the device the buffers reach: a null-driver device made the kernel's
// device for its lifetime (the previous one comes back), with GFXDeviceTestAccess's controls.

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/ScopedEnv.h"

#include <cstring>
#include <map>
#include <vector>

class GFXBufferBackEnd
{
public:
    using GFXDevice = Corvane::EngineCore::GFXDevice;
    using GFXHandle = Corvane::EngineCore::GFXHandle;

    struct Update { bool bIndex; GFXHandle h; uint32_t iOffset, iSize, iOption; };
    struct Copy { bool bIndex; uint32_t iSize, iUsage, iDeviceFlags, iFormat; std::vector<uint8_t> aBytes; };

    GFXBufferBackEnd( ) : oSaved(GFXDevice::oVariantsNULL)
    {
        pActive = this;
        GFXDevice::Variants &v = GFXDevice::oVariantsNULL;
        v.pCreateHardwareVertexBuffer = []( GFXDevice &, GFXHandle &h, uint32_t, uint32_t n, uint32_t u, uint32_t f, uint32_t e )
            { return pActive->Create(h, false, n, u, f, e); };
        v.pCreateHardwareIndexBuffer  = []( GFXDevice &, GFXHandle &h, uint32_t, uint32_t n, uint32_t u, uint32_t f )
            { return pActive->Create(h, true, n, u, f, 0); };
        v.pUpdateHardwareVertexBuffer = []( GFXDevice &, GFXHandle h, uint32_t o, uint32_t n, const void *p, uint32_t e )
            { return pActive->Write(false, h, o, n, p, e); };
        v.pUpdateHardwareIndexBuffer  = []( GFXDevice &, GFXHandle h, uint32_t o, uint32_t n, const void *p, uint32_t e )
            { return pActive->Write(true, h, o, n, p, e); };
        v.pDestroyHardwareVertexBuffer = []( GFXDevice &, GFXHandle &h ) { pActive->oCopies.erase(h); h = 0; };
        v.pDestroyHardwareIndexBuffer  = []( GFXDevice &, GFXHandle &h ) { pActive->oCopies.erase(h); h = 0; };
    }
    ~GFXBufferBackEnd( ) { GFXDevice::oVariantsNULL = oSaved; pActive = nullptr; }
    GFXBufferBackEnd( const GFXBufferBackEnd & ) = delete;
    GFXBufferBackEnd &operator=( const GFXBufferBackEnd & ) = delete;

    bool                        bRefuse     = false;
    GFXHandle                   hNext       = 1;
    std::map<GFXHandle, Copy>   oCopies;                // live device copies
    std::vector<Update>         aUpdates;

private:
    bool Create( GFXHandle &h, bool bIndex, uint32_t n, uint32_t u, uint32_t f, uint32_t e )
    {
        if (bRefuse) return false;
        h = hNext++;
        oCopies[h] = Copy { bIndex, n, u, f, e, std::vector<uint8_t>(n, 0xCD) };
        return true;
    }
    bool Write( bool bIndex, GFXHandle h, uint32_t o, uint32_t n, const void *p, uint32_t e )
    {
        aUpdates.push_back(Update { bIndex, h, o, n, e });
        auto it = oCopies.find(h);
        if (it == oCopies.end() || uint64_t(o) + n > it->second.aBytes.size()) return false;
        std::memcpy(it->second.aBytes.data() + o, p, n);
        return true;
    }

    GFXDevice::Variants         oSaved;
    static inline GFXBufferBackEnd *pActive = nullptr;
};

class GFXBufferTestDevice : public GFXDeviceTestAccess
{
public:
    GFXBufferTestDevice( ) : pPrevious(Corvane::EngineCore::Kernel::GetInstance()->pGFXDevice)
    {
        Corvane::EngineCore::GFXDeviceContext::ResetCurrentForTests();
        Init(0, 0, 320, 240, false, true, 0, false, nullptr, false, false, true);
        Corvane::EngineCore::Kernel::GetInstance()->pGFXDevice = this;
    }
    ~GFXBufferTestDevice( )
    {
        Corvane::EngineCore::Kernel::GetInstance()->pGFXDevice = pPrevious;
    }

private:
    ScopedEnv                       oDriver { "SDL_VIDEODRIVER", "offscreen" };
    Corvane::EngineCore::GFXDevice *pPrevious;
};
