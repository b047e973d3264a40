// Pixel map operations driven by hostile bytes: sizes, modes, colours, points, lines, rectangles,
// brushes, kernels with radii and weight counts from the input, lock and unlock, and the encoders,
// on a pixel map of an initialised null graphics device. When the first byte is 'P' the rest is a
// pixel-map file (".pmp") loaded through the resource factory first. After each operation the map
// must stay consistent: as many pixels as its size says, unlocked after an encoder, brushes that
// hold their pixels.
#include "ResourceSandbox.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "../tests/support/GFXDeviceTestAccess.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

constexpr int32_t kMaxSide = 96;                                // device maximum: keeps each run short
constexpr uint64_t kMaxKernelWork = 1u << 16;                   // filter taps (pixels x weights) of one input, in all

struct Device
{
    Device( )
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        oDevice.Init(0, 0, 64, 64, false, false, 0, false, nullptr, false, false, true);
        GFXDevice::Caps &c = oDevice.MutableCaps();
        c.iMaxTextureSize = c.iMaxRectangleTextureSize = kMaxSide;
        c.bNonPowerOfTwoTextures = true;
        c.eColorFormat32 = GFXTexture::kFormatB8G8R8A8;
        Kernel::GetInstance()->pGFXDevice = &oDevice;
        Kernel::GetInstance()->SetCacheCreateFileCallback([]( const String &, const Buffer &, void * ) { return true; }, nullptr);
    }
    GFXDeviceTestAccess oDevice;
};

class Reader
{
public:
    Reader( const uint8_t *p, size_t n ) : pData(p), iLeft(n) { }
    bool        More    ( ) const   { return iLeft != 0; }
    uint8_t     U8      ( )         { if (!iLeft) return 0; --iLeft; return *pData++; }
    uint16_t    U16     ( )         { const uint16_t a = U8(); return uint16_t(a | (U8() << 8)); }
    uint32_t    U32     ( )         { const uint32_t a = U16(); return a | (uint32_t(U16()) << 16); }
private:
    const uint8_t  *pData;
    size_t          iLeft;
};

// Coordinates mostly near the map, sometimes anywhere in 16 bits.
uint16_t Coord( Reader &r )
{
    const uint8_t c = r.U8();
    return (c & 0x80) ? r.U16() : uint16_t(c & 0x7F);
}

const char *const kBrushNames[3] = { "a", "b", "" };

void Check( const GFXPixelMap *p )
{
    if (p->GetPixels().GetCount() != uint32_t(p->GetWidth()) * p->GetHeight()) std::abort();
    if (p->GetWidth() > kMaxSide || p->GetHeight() > kMaxSide) std::abort();
    for (const char *n : kBrushNames)
        if (const GFXPixelMap::Brush *b = p->GetBrush(String(n)))
            if (b->aPixels.GetCount() != uint32_t(b->iWidth) * b->iHeight ||
                (b->iWidth && b->iOriginX >= b->iWidth) || (b->iHeight && b->iOriginY >= b->iHeight))
                std::abort();
}

// Filters run while the input's taps stay within kMaxKernelWork: a few large kernels on a large map
// would cost more than all the rest of the input
bool TakeKernelWork( const GFXPixelMap *p, uint32_t iSide, uint64_t &iWork )
{
    const uint64_t n = uint64_t(p->GetWidth()) * p->GetHeight() * iSide * iSide;
    if (iWork + n > kMaxKernelWork) return false;
    iWork += n;
    return true;
}

void Run( GFXPixelMap *p, Reader &r )
{
    uint64_t iKernelWork = 0;
    std::vector<uint8_t> aSource;
    std::vector<float> aWeights;
    for (uint32_t iOps = 0; r.More() && iOps < 256; ++iOps)
    {
        switch (r.U8() % 24)
        {
        case 0:  { const uint16_t w = Coord(r); p->Resize(w, Coord(r)); break; }
        case 1:  p->Lock(); break;
        case 2:  p->Unlock((r.U8() & 1) != 0); break;
        case 3:  p->SetPenMode(r.U8() % 4); break;
        case 4:  p->SetFillMode(r.U8() % 4); break;
        case 5:  p->SetBlendMode(r.U8() % 8); break;
        case 6:  { GFXColor c; c.SetR8G8B8A8(r.U32()); p->SetPenColor(c); break; }
        case 7:  { GFXColor c; c.SetR8G8B8A8(r.U32()); p->SetFillColor(c); break; }
        case 8:  { const uint16_t x = Coord(r); p->DrawPoint(x, Coord(r)); break; }
        case 9:  { const uint16_t a = Coord(r), b = Coord(r), c = Coord(r); p->DrawLine(a, b, c, Coord(r)); break; }
        case 10: { const uint16_t a = Coord(r), b = Coord(r), c = Coord(r); p->DrawRectangle(a, b, c, Coord(r)); break; }
        case 11:
        {
            const char *n = kBrushNames[r.U8() % 3];
            const uint16_t a = Coord(r), b = Coord(r), c = Coord(r);
            p->CreateBrushFromRectangle(String(n), a, b, c, Coord(r));
            break;
        }
        case 12: { const char *n = kBrushNames[r.U8() % 3]; const uint16_t x = Coord(r); p->SetBrushOrigin(String(n), x, Coord(r)); break; }
        case 13: p->DestroyBrush(String(kBrushNames[r.U8() % 3])); break;
        case 14: p->SetPenBrush(String(kBrushNames[r.U8() % 3])); break;
        case 15: p->SetFillBrush(String(kBrushNames[r.U8() % 3])); break;
        case 16:
        {
            // Radius and weight count from the input, the count often right, sometimes not.
            const uint16_t iRadius = r.U8() % 20;
            const uint32_t iSide = 2u * iRadius + 1u;
            uint32_t n = iSide * iSide;
            const uint8_t iMiss = r.U8();
            if (iMiss < 32) n = iMiss;
            aWeights.resize(n);
            for (float &f : aWeights) f = float(int8_t(r.U8())) / 16.0f;
            if (TakeKernelWork(p, iSide, iKernelWork)) p->ApplyCustomKernel(iRadius, aWeights.data(), n);
            break;
        }
        case 17:
        {
            const uint16_t iRadius = r.U8() % 20;
            const uint32_t iSide = 2u * iRadius + 1u;
            if (TakeKernelWork(p, iSide, iKernelWork)) p->ApplyFilterBox(iRadius);
            break;
        }
        case 18: if (TakeKernelWork(p, 3, iKernelWork)) p->ApplyFilterLaplace(); break;
        case 19: if (TakeKernelWork(p, 3, iKernelWork)) p->ApplyFilterSharpen(); break;
        case 20: { const uint16_t x = Coord(r), y = Coord(r); GFXColor c; c.SetR8G8B8A8(r.U32()); p->SetPixel(x, y, c); break; }
        case 21:
        {
            // The source holds exactly w x h pixels of the sizes given.
            const uint16_t w = Coord(r), h = Coord(r);
            const size_t n = size_t(std::min<uint16_t>(w, p->GetWidth())) * std::min<uint16_t>(h, p->GetHeight());
            aSource.assign(n * 4, r.U8());
            if (r.U8() & 1)
            {
                aSource.assign(size_t(p->GetWidth()) * p->GetHeight() * 4, 0x5A);
                p->SetPixels(aSource.data());
            }
            else
            {
                p->SetPixels(aSource.data(), std::min<uint16_t>(w, p->GetWidth()), std::min<uint16_t>(h, p->GetHeight()));
            }
            break;
        }
        case 22:
        {
            static const char *const aNames[4] = { "f", "f.jpg", "f.TGA", "../f" };
            const uint8_t n = r.U8() % 4;
            p->SaveToTexture(String(aNames[n]), 0, 0);
            if (p->IsLocked() && n < 3) std::abort();           // a refused name never reaches the encoders
            break;
        }
        default:
            p->GetTexture();
            break;
        }
        Check(p);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize < 1 || iSize > (1u << 14)) return 0;
    Log::Enable(false);
    static ResourceFuzz::Sandbox oBox({ Resource::kTypePixelMap, Resource::kTypeTexture });
    static Device oDevice;
    if (!oBox.IsReady()) return 0;

    GFXPixelMap *p = nullptr;
    Reader r(pData, iSize);
    if (pData[0] == 'P')
    {
        // A pixel-map file of the input's length byte, then operations on what it loaded.
        const size_t n = iSize >= 2 ? std::min<size_t>(pData[1], iSize - 2) : 0;
        if (!ResourceFuzz::WriteAll(oBox.Path(Resource::kTypePixelMap, "F"), pData + 2, n)) return 0;
        p = static_cast<GFXPixelMap *>(oBox.oFactory.GetResource(Resource::kTypePixelMap, String("F")));
        if (p == nullptr) return 0;
        Check(p);
        r = Reader(pData + 2 + n, iSize - 2 - n);
    }
    else if (!GFXPixelMap::Create(&p))
    {
        return 0;
    }
    Run(p, r);
    p->Unlock(true);
    p->Release();
    return 0;
}
