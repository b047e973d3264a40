/*
 * Turns character codes into glyph indices, gives the size of each glyph, and loads and saves
 * fonts of three kinds. Static and numeric fonts use a single page with a texture and 256 widths;
 * dynamic fonts use a list of pages and keep their font file in memory. GetGlyphIndexFromCharCode
 * yields the index that the width, height and offset getters take. The char map is shared between
 * kinds: it comes from the code page for static fonts and holds generated glyphs for dynamic ones,
 * so a change of kind or code page has to rebuild it.
 */
#include "EngineCore/LowLevel/Graphics/GFXFont.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

constexpr int kLogResources = 3;

// Glyph of a numeric font for the low byte of a code; 15 for anything else.
uint16_t NumericGlyph( uint8_t c )
{
    if (c >= '0' && c <= '9') return uint16_t(c - '0');
    switch (c)
    {
    case '-':   return 10;
    case '+':   return 11;
    case '.':   return 12;
    case '/':   return 13;
    case '%':   return 14;
    // Codes 10 and 13 get indices of their own, 16 and 17, past the 16 glyphs that
    // StaticFontGetGlyphCount reports for a numeric font.
    case 10:    return 16;
    case 13:    return 17;
    default:    return 15;
    }
}

} // namespace

GFXFont::GlyphPage::GlyphPage( )
{
    // A byte of 255 reads back as 1.0, so until real values are stored every glyph is a full cell
    // wide and high, with no vertical offset.
    std::memset(aWidths, 255, sizeof(aWidths));
    std::memset(aHeights, 255, sizeof(aHeights));
    std::memset(aYOffsets, 0, sizeof(aYOffsets));
}

// ---------------------------------------------------------------------------------------------
// Lifetime

GFXFont::GFXFont( ) : Resource(kTypeFont)
{
    iFlags = kFlagSavable;
    StaticFontReloadCharMap();
}

GFXFont::~GFXFont( )
{
    if (oStaticPage.pTexture) oStaticPage.pTexture->Release();
    if (oStaticPage.pShadowTexture) oStaticPage.pShadowTexture->Release();
    DynamicFontPageDestroyAll();
    DynamicFontFaceClose();
}

bool GFXFont::Create( FontType e, GFXFont **ppOut )
{
    GFXFont *p = Memory::New<GFXFont>();
    // Written before the check, so that on failure the caller's pointer is null rather than left
    // unset.
    if (ppOut) *ppOut = p;
    if (p == nullptr)
    {
        Log::Error(0, "Not enough memory to allocate font");
        return false;
    }
    p->eFontType = e;
    // A dynamic font's char map holds generated glyphs only.
    if (e == kFontTypeDynamic) p->oCharMap.RemoveAll();
    return true;
}

// Deletes the font when the last reference goes, so a caller must not use its pointer afterwards.
void GFXFont::Release( )
{
    if (!DropReference()) return;
    GFXFont *p = this;
    Memory::Delete(p);
}

// ---------------------------------------------------------------------------------------------
// Static fonts

uint32_t GFXFont::StaticFontGetGlyphCount( ) const
{
    return eFontType == kFontTypeStatic ? 256u : eFontType == kFontTypeNumeric ? 16u : 0u;
}

void GFXFont::StaticFontSetCodePage( CodePage e )
{
    // The map is rebuilt only on a real change. Code that writes eCodePage directly, as
    // LoadFromFile does, has to call StaticFontReloadCharMap itself.
    if (e == eCodePage) return;
    eCodePage = e;
    StaticFontReloadCharMap();
}

void GFXFont::StaticFontReloadCharMap( )
{
    oCharMap.RemoveAll();
    const uint32_t *pTable = GetCodePageTable(eCodePage);
    // The old entries are already gone here, so a code page without a table leaves the map empty.
    if (pTable == nullptr) return;
    oCharMap.Reserve(256);
    // Add keeps the first index of a code point that several entries hold (0 above all).
    for (uint32_t i = 0; i < 256; ++i) oCharMap.Add(pTable[i], uint16_t(i));
}

void GFXFont::StaticFontSetTexture( GFXTexture *p )
{
    // Setting the same texture again must stop here: releasing it below could drop its last
    // reference before AddRef runs. The font takes a reference of its own and the caller keeps
    // his. The shadow texture goes with the texture it accompanied.
    if (p == oStaticPage.pTexture) return;
    if (oStaticPage.pTexture) oStaticPage.pTexture->Release();
    if (oStaticPage.pShadowTexture) { oStaticPage.pShadowTexture->Release(); oStaticPage.pShadowTexture = nullptr; }
    oStaticPage.pTexture = p;
    if (p) p->AddRef();
}

void GFXFont::StaticFontSetGlyphWidth( uint8_t iGlyph, float w )
{
    // Written as a negated test so that a NaN also becomes 0. After clamping, the width is cut to
    // a byte: 0.5 gives 127.5, is stored as 127 and reads back as about 0.498.
    if (!(w > 0.0f)) w = 0.0f;
    if (w > 1.0f) w = 1.0f;
    oStaticPage.aWidths[iGlyph] = uint8_t(w * 255.0f);
}

uint32_t GFXFont::StaticFontGetCharCodeFromGlyphIndex( uint8_t iGlyph ) const
{
    const uint32_t *pTable = GetCodePageTable(eCodePage);
    return pTable ? pTable[iGlyph] : 0u;
}

// ---------------------------------------------------------------------------------------------
// Glyph lookup and metrics

uint16_t GFXFont::GetGlyphIndexFromCharCode( uint32_t iCode ) const
{
    switch (eFontType)
    {
    case kFontTypeStatic:
    {
        // Codes below 256 are glyph indices already. Only higher ones need the map: if the code
        // page holds 0x20AC at entry 128, that code gives glyph 128.
        if (iCode < 256) return uint16_t(iCode);
        const uint16_t *p = oCharMap.Get(iCode);
        return p ? *p : kGlyphNone;
    }
    case kFontTypeNumeric:
        // Only the low byte counts: code 0x130 is looked up as 0x30, the digit 0, and gives glyph
        // 0.
        return NumericGlyph(uint8_t(iCode));
    case kFontTypeDynamic:
    {
        // Codes 0 to 13 bypass the map and get 0xFF as their high byte, so code 10 becomes 0xFF0A.
        // The getters test for kControlPage before they index the page list.
        if (iCode <= 13) return uint16_t(0xFF00u | iCode);
        const uint16_t *p = oCharMap.Get(iCode);
        return p ? *p : kGlyphNone;
    }
    default:
        return kGlyphNone;
    }
}

uint8_t GFXFont::GetGlyphWidthByte( uint16_t iGlyph ) const
{
    if (eFontType != kFontTypeDynamic) return oStaticPage.aWidths[iGlyph & 0xFF];
    // In a dynamic font the high byte is the page and the low byte the slot: 0x0203 is slot 3 of
    // page 2. An index to a page that does not exist gives 0 instead of reading past the list.
    const uint32_t iPage = iGlyph >> 8;
    if (iPage == kControlPage || iPage >= aPages.GetCount()) return 0;
    return aPages[iPage].aWidths[iGlyph & 0xFF];
}

float GFXFont::GetGlyphWidth( uint16_t iGlyph ) const
{
    return float(GetGlyphWidthByte(iGlyph)) * (1.0f / 255.0f);
}

float GFXFont::GetGlyphHeight( uint16_t iGlyph ) const
{
    if (eFontType != kFontTypeDynamic) return 1.0f;
    const uint32_t iPage = iGlyph >> 8;
    // A control glyph has no width but full height, while a page that does not exist gives 0 for
    // both.
    if (iPage == kControlPage) return 1.0f;
    if (iPage >= aPages.GetCount()) return 0.0f;
    return float(aPages[iPage].aHeights[iGlyph & 0xFF]) * (1.0f / 255.0f);
}

float GFXFont::GetGlyphYOffset( uint16_t iGlyph ) const
{
    if (eFontType != kFontTypeDynamic) return 0.0f;
    const uint32_t iPage = iGlyph >> 8;
    if (iPage == kControlPage || iPage >= aPages.GetCount()) return 0.0f;
    // Offsets are scaled by 127, not by 255 as widths and heights are: a stored 127 means 1.0.
    return float(aPages[iPage].aYOffsets[iGlyph & 0xFF]) * (1.0f / 127.0f);
}

// ---------------------------------------------------------------------------------------------
// File

bool GFXFont::Load( )
{
    File f;
    if (!OpenForLoad(f, true, nullptr, false)) return false;
    return LoadFromFile(f);
}

bool GFXFont::LoadFromFile( File &f )
{
    uint8_t v = 0;
    // The header supplies the version in v, which decides the fields read below: widths exist from
    // version 2 and the page size from version 3.
    if (!CheckHeader(f, v, kFileVersion)) { f.Close(); return false; }

    // Every field is checked before the font changes: a damaged file (cut short, or a length its
    // bytes cannot hold) leaves the font as it was.
    unsigned int iKindAndPage = 0, iReadFlags = 0;
    f >> iKindAndPage >> iReadFlags;
    // The low byte is the kind and the next one the code page, as Save packs them: 0x0302 is kind
    // 2 with code page 3.
    const FontType eKind = FontType(iKindAndPage & 0xFF);
    const bool bStatic = eKind == kFontTypeStatic || eKind == kFontTypeNumeric;
    String sTexture;
    uint8_t aWidths[256];
    unsigned short iPageSize = 0;
    unsigned int iLength = 0;
    bool bOk = !f.HasReadError();
    if (bOk && bStatic)
    {
        bOk = f.GetBoundedString(sTexture);
        if (bOk && v >= 2) f.ReadBuffer(aWidths, 1, 256);
    }
    else if (bOk && eKind == kFontTypeDynamic)
    {
        if (v >= 3) f >> iPageSize;
        f >> iLength;
        bOk = !f.HasReadError() && iLength <= f.GetReadBytesLeft();
    }
    if (!bOk || f.HasReadError())
    {
        f.Close();
        Log::WarningF(kLogResources, "Trying to load corrupted resource file '%s'", sName.GetSafeBuffer());
        return false;
    }

    eFontType = eKind;
    eCodePage = CodePage((iKindAndPage >> 8) & 0xFF);
    iFontFlags = iReadFlags;
    // Rebuilt whatever the code page was: a font reloaded with another kind must not keep the
    // dynamic glyphs' entries.
    if (eFontType != kFontTypeDynamic) StaticFontReloadCharMap();

    if (bStatic)
    {
        // A missing or unsuitable texture does not fail the load. It is only logged, and a texture
        // the font already had stays in place.
        if (sTexture.IsEmpty())
            Log::Warning(kLogResources, "Null Texture name, discarding it.");
        else
        {
            String sFull = Kernel::GetInstance()->GetPackName();
            sFull += sTexture;
            ResourceFactory *pFactory = GetFactory();
            Resource *p = pFactory ? pFactory->GetResource(kTypeTexture, sFull) : nullptr;
            if (p != nullptr && p->GetType() == kTypeTexture) StaticFontSetTexture(static_cast<GFXTexture *>(p));
            else Log::WarningF(kLogResources, "Invalid Texture '%s', discarding it.", sTexture.GetSafeBuffer());
            // StaticFontSetTexture has taken its own reference, so the one from the factory is
            // given back here, also when the resource was of the wrong type.
            if (p != nullptr) p->Release();
        }
        if (v >= 2) std::memcpy(oStaticPage.aWidths, aWidths, 256);
    }
    else if (eFontType == kFontTypeDynamic)
    {
        if (v >= 3) iPreferredPageSize = iPageSize;
        // The old face is closed before its file data is emptied, and a face is opened again only
        // once the new bytes are in and the old pages are gone.
        DynamicFontFaceClose();
        oFontFile.Empty(true);
        // AddData makes the room and ReadBuffer fills it. iLength was checked against the bytes
        // left in the file, so a damaged length cannot ask for more memory than the file could
        // fill.
        if (iLength > 0 && oFontFile.AddData(iLength, nullptr)) f.ReadBuffer(oFontFile.GetData(), 1, iLength);
        DynamicFontPageDestroyAll();
        DynamicFontFaceOpen();
    }
    f.Close();
    return true;
}

// Everything is dropped before the file is opened, so a failed load leaves the font without
// texture or pages, whereas LoadFromFile on its own keeps the old contents when the file is
// damaged.
bool GFXFont::Reload( )
{
    if (oStaticPage.pTexture) { oStaticPage.pTexture->Release(); oStaticPage.pTexture = nullptr; }
    if (oStaticPage.pShadowTexture) { oStaticPage.pShadowTexture->Release(); oStaticPage.pShadowTexture = nullptr; }
    DynamicFontFaceClose();
    DynamicFontPageDestroyAll();
    return Load();
}

bool GFXFont::Save( )
{
    File f;
    if (!OpenForSaveAndSaveHeader(f, kFileVersion)) return false;
    // The order and sizes here must match what LoadFromFile reads for kFileVersion. A changed
    // layout needs a higher version and a matching test there.
    f << (unsigned int)(uint32_t(eFontType) | (uint32_t(eCodePage) << 8)) << (unsigned int)iFontFlags;
    if (eFontType == kFontTypeStatic || eFontType == kFontTypeNumeric)
    {
        f << (oStaticPage.pTexture ? oStaticPage.pTexture->GetNameForSave() : String());
        f.WriteBuffer(oStaticPage.aWidths, 1, 256);
    }
    else if (eFontType == kFontTypeDynamic)
    {
        f << (unsigned short)iPreferredPageSize << (unsigned int)oFontFile.GetDataSize();
        if (oFontFile.GetDataSize() > 0) f.WriteBuffer(oFontFile.GetData(), 1, oFontFile.GetDataSize());
    }
    f.Close();
    return true;
}

bool GFXFont::SearchReferencedResources( Type eType, Array<ResourceRef, 0> &aRefs, bool bOnlyModified, bool bB ) const
{
    const GFXTexture *p = oStaticPage.pTexture;
    if (p == nullptr) return false;
    bool bAdded = false;
    if ((eType == kTypeTexture || uint32_t(eType) == 0x7FFFFFFFu) && (!bOnlyModified || p->HasBeenModified()))
    {
        const ResourceRef oRef(uint8_t(kTypeTexture), p->GetName());
        if (aRefs.AddIfNotPresent(oRef)) bAdded = true;
    }
    // The texture's own references are searched even when the filter above kept the texture itself
    // out. The result is true if either step added something, so a texture already in the list
    // does not count.
    if (p->SearchReferencedResources(eType, aRefs, bOnlyModified, bB)) bAdded = true;
    return bAdded;
}

}} // namespace Corvane::EngineCore
