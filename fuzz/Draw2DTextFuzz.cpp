// The device's 2D text on the null back-end with text and layout from the input: a static, a
// numeric and a dynamic font (DejaVu Sans when the system has it), UTF-8 and right-to-left flags,
// box, text height, alignments, spacings, visible range, clips and caret, with and without quads.
// Under the sanitizers nothing may write past the 2D rendering buffer or the glyph list. The first
// fourteen bytes are the parameters, the rest the text.
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Vector2.h"
#include "EngineCore/LowLevel/Graphics/GFXFont.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "../tests/support/GFXDeviceTestAccess.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

using namespace Corvane::EngineCore;

namespace {

struct Setup
{
    Setup( )
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        Log::Enable(false);
        oDevice.Init(0, 0, 160, 90, false, false, 0, false, nullptr, false, false, true);
        GFXDevice::Caps &c = oDevice.MutableCaps();
        c.bFixedFunction = c.bTextureCombine = c.bLines = c.bAppendToDynamicBuffers = true;
        c.iMaxTextureUnits = 4;
        GFXTexture::CreateEmpty(&pTexture);
        pTexture->CreateColor32(64, 64, 1, GFXTexture::kUsageStatic, 0, GFXColor(), nullptr, 0, GFXTexture::kFormatR8G8B8A8, 1);
        GFXFont::Create(GFXFont::kFontTypeStatic, &pStatic);
        pStatic->StaticFontSetTexture(pTexture);
        for (uint32_t g = 0; g < 256; ++g) pStatic->StaticFontSetGlyphWidth(uint8_t(g), float(g % 5) / 4.0f);
        GFXFont::Create(GFXFont::kFontTypeNumeric, &pNumeric);
        pNumeric->StaticFontSetTexture(pTexture);
        GFXFont::Create(GFXFont::kFontTypeDynamic, &pDynamic);
        std::ifstream s("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        const std::string sFont((std::istreambuf_iterator<char>(s)), std::istreambuf_iterator<char>());
        pDynamic->DynamicFontSetData(sFont.data(), uint32_t(sFont.size()));
        Log::Enable(true);
    }
    GFXDeviceTestAccess oDevice;
    GFXTexture *pTexture = nullptr;
    GFXFont *pStatic = nullptr, *pNumeric = nullptr, *pDynamic = nullptr;
};

float Signed( uint8_t b, float fScale ) { return float(int8_t(b)) * fScale; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *p, size_t iSize )
{
    if (iSize < 14 || iSize > (1u << 14)) return 0;
    static Setup o;
    GFXDevice &d = o.oDevice;
    const uint8_t iFlags = p[0];
    GFXFont *pFont = (iFlags & 3) == 0 ? o.pStatic : (iFlags & 3) == 1 ? o.pNumeric : (iFlags & 3) == 2 ? o.pDynamic : nullptr;
    o.oDevice.MutableCaps().bQuads = (iFlags & 32) != 0;
    const Vector2 vMin(Signed(p[1], 1.0f / 64), Signed(p[2], 1.0f / 64));
    const Vector2 vMax(vMin.x + float(p[3]) / 64.0f, vMin.y + float(p[4]) / 64.0f);
    const float fHeight = float(p[5]) / 128.0f;
    const uint16_t iCaret = p[8] == 0xFF ? 0xFFFF : uint16_t(p[8]);
    std::string sText(reinterpret_cast<const char *>(p + 14), iSize - 14);     // zero-terminated, may end early

    d.Draw2DBegin((iFlags & 64) != 0, 1.0f);
    d.Draw2DText(vMin, vMax, Signed(p[13], 0.05f), sText.c_str(), (iFlags & 4) != 0, (iFlags & 8) != 0, pFont, GFXColor(), p[6] % 4,
                 fHeight, p[7] & 3, (p[7] >> 2) & 3, (iFlags & 16) != 0, Signed(p[9], 1.0f / 64), Signed(p[10], 1.0f / 64), iCaret,
                 GFXColor(), p[11] & 0x0F, uint16_t((p[11] >> 4) * 8 + 1), 0, 0, 0.0f, 0.0f, float(p[12] & 0x0F) / 15.0f,
                 float(p[12] >> 4) / 15.0f, (iFlags & 128) != 0, false, nullptr);
    d.Draw2DEnd();
    return 0;
}
