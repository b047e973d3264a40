// The font file reader on hostile bytes, FreeType included: the input is a font file loaded through
// the resource factory from a scratch work folder; glyphs are then generated for a fixed text and
// the text is converted and broken into lines. Without a device no glyph page can be made, so
// generation stops after the face has opened and the first glyph has been rendered.
#include "ResourceSandbox.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXFont.h"

#include <cstddef>
#include <cstdint>

using namespace Corvane::EngineCore;

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize > (1u << 20)) return 0;
    static ResourceFuzz::Sandbox oBox({ Resource::kTypeFont });
    if (!oBox.IsReady()) return 0;
    Log::Enable(false);
    ResourceFuzz::WriteAll(oBox.Path(Resource::kTypeFont, "Fuzz"), pData, iSize);
    GFXFont *p = static_cast<GFXFont *>(oBox.oFactory.CreatePersistantResource(Resource::kTypeFont, String("Fuzz")));
    if (p != nullptr)
    {
        if (p->Load())
        {
            static const char kText[] = "Hello, w\xC3\xB6rld! \xD9\x84\xD8\xA7 12.5%\n\t\xE2\x82\xAC";
            const uint32_t n = uint32_t(sizeof(kText) - 1);
            p->DynamicFontGenerateGlyphs(kText, n, true);
            uint16_t aGlyphs[2 * sizeof(kText) + 1];
            uint32_t iCount = 0;
            uint16_t iCursor = 3;
            if (p->ConvertTextToGlyphList(aGlyphs, 2 * n + 1, iCount, kText, n, iCursor, true))
            {
                bool bTruncated = false;
                p->ComputeGlyphListBreaks(aGlyphs, 2 * n + 1, iCount, false, 0.05f, 0.1f, 0.3f, 1.5f, true, bTruncated, iCursor);
                p->ComputeGlyphListWidth(aGlyphs, false, 0.05f, 0, iCount);
            }
        }
        p->Release();
    }
    Log::Enable(true);
    return 0;
}
