#pragma once
// The font resource: turns characters into glyph indexes and knows where each glyph's image lies
// and how wide, tall and high it sits. A static font is one texture of 16 x 16 glyphs and a code
// page, a numeric font one texture of 4 x 4 digits and signs, a dynamic font a font file kept in the
// resource whose glyphs FreeType rasterises on first use into pages of 16 x 16 cells. The glyph-list
// operations lay text out for the 2D text draw and the HUD. Main thread only.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"

#include <cstdint>

struct FT_FaceRec_;

namespace Corvane { namespace EngineCore {

class File;
class GFXTexture;
class Vector2;

class GFXFont : public Resource
{
public:
    static constexpr uint8_t  kFileVersion      = 3;
    static constexpr uint16_t kGlyphNone        = 0;
    static constexpr uint16_t kGlyphLineBreak   = 0xFFFF;       // marker put in a glyph list by the line breaking
    static constexpr uint8_t  kControlPage      = 255;          // dynamic glyphs 0xFF00 + code for the codes 0 to 13

    enum FontType : uint8_t { kFontTypeNone = 0, kFontTypeStatic = 1, kFontTypeNumeric = 2, kFontTypeDynamic = 3 };
    enum CodePage : uint8_t
    {
        kCodePageWindows1252 = 0, kCodePageISO8859_2 = 2, kCodePageISO8859_5 = 5, kCodePageArabic = 6,
        kCodePageISO8859_7 = 7, kCodePageISO8859_9 = 9, kCodePageISO8859_15 = 15,
    };

    // One texture of 256 glyph cells with a byte of width, ink height and y offset per glyph
    struct GlyphPage
    {
        GFXTexture *pTexture        = nullptr;
        GFXTexture *pShadowTexture  = nullptr;                  // reserved, always null
        uint8_t     aWidths[256];
        uint8_t     aHeights[256];
        int8_t      aYOffsets[256];
        GlyphPage( );                                           // widths and heights 255, offsets 0
    };

    // Class operations
    static bool         Init                        ( )         { return true; }
    static void         Shutdown                    ( );        // releases the shared FreeType library
    static bool         Create                      ( FontType e, GFXFont **ppOut ); // false, logged, when out of memory
    static bool         CreateStatic                ( GFXFont **ppOut ) { return Create(kFontTypeStatic, ppOut); } // the factory's

    // Resource operations
    void                Release                     ( ) override;
                       ~GFXFont                     ( ) override;
    bool                SearchReferencedResources   ( Type eType, Array<ResourceRef, 0> &aRefs, bool bOnlyModified, bool bB ) const override;
    bool                Load                        ( ) override;
    bool                Reload                      ( ) override;
    bool                Save                        ( ) override;
    bool                LoadFromFile                ( File &f );    // a file opened for loading, header unread

    // Kind
    FontType            GetType                     ( ) const   { return eFontType; }
    void                SetType                     ( FontType e ) { eFontType = e; }
    bool                IsNumeric                   ( ) const   { return eFontType == kFontTypeNumeric; }
    bool                IsDynamic                   ( ) const   { return eFontType == kFontTypeDynamic; }
    uint32_t            GetFlags                    ( ) const   { return iFontFlags; }
    void                SetFlags                    ( uint32_t i ) { iFontFlags = i; }

    // Static and numeric fonts
    GFXTexture         *StaticFontGetTexture        ( ) const   { return oStaticPage.pTexture; }
    GFXTexture         *StaticFontGetShadowTexture  ( ) const   { return nullptr; }
    CodePage            StaticFontGetCodePage       ( ) const   { return eCodePage; }
    uint32_t            StaticFontGetGlyphCount     ( ) const;  // 256, 16 or 0
    void                StaticFontSetCodePage       ( CodePage e );
    void                StaticFontSetTexture        ( GFXTexture *p );
    void                StaticFontSetGlyphWidth     ( uint8_t iGlyph, float w );     // clamped to [0, 1]
    uint32_t            StaticFontGetCharCodeFromGlyphIndex( uint8_t iGlyph ) const; // 0 without table
    static const uint32_t *GetCodePageTable         ( uint8_t iCodePage );           // 256 code points or null

    // Glyph lookup and metrics
    uint16_t            GetGlyphIndexFromCharCode   ( uint32_t iCode ) const;        // 0: no glyph
    float               GetGlyphWidth               ( uint16_t iGlyph ) const;       // text heights
    float               GetGlyphHeight              ( uint16_t iGlyph ) const;       // fraction of the cell holding ink
    float               GetGlyphYOffset             ( uint16_t iGlyph ) const;       // text heights above the line bottom
    uint8_t             GetGlyphWidthByte           ( uint16_t iGlyph ) const;       // 0 for page 255 and missing pages

    // Dynamic fonts
    bool                DynamicFontGenerateGlyphs   ( const char *pText, uint32_t iLength, bool bUTF8 );
    bool                DynamicFontComputeGlyphListPages( const uint16_t *pGlyphs, uint32_t iCount, Array<uint8_t, 0> &aPageList ) const;
    GFXTexture         *DynamicFontGetPageTexture   ( uint8_t iPage );               // uploads the last page when dirty
    GFXTexture         *DynamicFontGetPageShadowTexture( uint8_t ) { return nullptr; }
    uint8_t             DynamicFontGetPageCount     ( ) const   { return uint8_t(aPages.GetCount()); }
    uint16_t            DynamicFontGetPreferredTextureSize( ) const { return iPreferredPageSize; }
    void                DynamicFontSetPreferredTextureSize( uint16_t n ); // nearest power of two, ties lower
    uint16_t            DynamicFontGetTextureSize   ( ) const   { return iPageSize; }
    bool                DynamicFontImportData       ( const String &sPath ); // font file from disk, face reopened
    bool                DynamicFontSetData          ( const void *p, uint32_t n ); // font file from memory, face reopened
    bool                DynamicFontHasFace          ( ) const   { return pFace != nullptr; }
    uint16_t            DynamicFontGetNextGlyphSlot ( ) const   { return iNextGlyphSlot; }
    const Buffer       &DynamicFontGetData          ( ) const   { return oFontFile; }
    const GFXColor     *DynamicFontGetTexelCache    ( ) const   { return aTexelCache.GetData(); } // the page being filled

    // Glyph lists. Every operation that writes a list takes its capacity in entries (terminator
    // included) and never writes past it.
    bool                ConvertTextToGlyphList      ( uint16_t *pGlyphs, uint32_t iCapacity, uint32_t &iCount, const char *pText,
                                                      uint32_t iLength, uint16_t &iCursor, bool bUTF8 ) const;
    bool                ConvertGlyphListToCursive   ( uint16_t *pGlyphs, uint32_t iFirst, uint32_t iCount ) const;
    bool                ConvertGlyphListToRTL       ( uint16_t *pGlyphs, uint32_t iFirst, uint32_t iCount ) const;
    float               ComputeGlyphListWidth       ( const uint16_t *pGlyphs, bool bFixedWidth, float fLetterSpacing,
                                                      uint32_t iFirst, uint32_t iCount ) const;
    uint32_t            ComputeGlyphListBreaks      ( uint16_t *pGlyphs, uint32_t iCapacity, uint32_t &iCount, bool bFixedWidth,
                                                      float fLetterSpacing, float fLineSpacing, float fTextHeight, float fBoxAspect,
                                                      bool bTruncate, bool &bTruncated, uint16_t &iCursor,
                                                      Vector2 *pPositions = nullptr, float *pWidths = nullptr ) const;

protected:
                        GFXFont                     ( );

private:
    friend class Memory;

    void                StaticFontReloadCharMap     ( );
    bool                DynamicFontFaceOpen         ( );
    void                DynamicFontFaceClose        ( );
    bool                DynamicFontGenerateGlyph    ( uint32_t iCode );
    bool                DynamicFontPageCreate       ( );
    void                DynamicFontPageUploadTexelCache( uint8_t iPage );
    void                DynamicFontPageDestroy      ( uint8_t iPage );
    void                DynamicFontPageDestroyAll   ( );              // also restarts the char map and the slots
    static uint8_t      GetArabicForm               ( uint8_t iGlyph, uint32_t iForm ); // glyph 0xC0+; 0 isolated .. 3 final

    uint32_t                        iFontFlags          = 0;        // stored, not interpreted
    IntegerHashTable<uint16_t, 0>   oCharMap;                       // code point -> glyph; the first index stays
    FontType                        eFontType           = kFontTypeNone;
    CodePage                        eCodePage           = kCodePageWindows1252;
    GlyphPage                       oStaticPage;
    uint16_t                        iPreferredPageSize  = 512;
    uint16_t                        iPageSize           = 512;
    Buffer                          oFontFile;                      // must outlive the face
    FT_FaceRec_                    *pFace               = nullptr;
    Array<GlyphPage, 0>             aPages;
    Array<GFXColor, 0>              aTexelCache;                    // page size squared, first texel row first
    bool                            bTexelCacheDirty    = false;
    uint16_t                        iNextGlyphSlot      = 1;        // page x 256 + slot; glyph 0 is never real
};

}} // namespace Corvane::EngineCore
