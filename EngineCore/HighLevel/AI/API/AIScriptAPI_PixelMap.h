#pragma once
// Package "pixelmap": drawing into pixel maps from scripts: single pixels, points, lines and
// rectangles with a pen and a fill, brushes cut from the map or from textures, the upload on
// unlock and saving as a texture file.
//
// The operations take the map resolved (null: a handle that did not resolve), colours as bytes
// R, G, B, A and coordinates as 16-bit numbers. Writes happen only while the map is locked.

#include "EngineCore/HighLevel/AI/API/ScriptAPIConversions.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class GFXColor;
class GFXPixelMap;
class String;

class AIScriptAPI_PixelMap : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_PixelMap)

    // Conversions of script numbers, in line (a pixel call makes six): a coordinate not above 0
    // (NaN too) is 0, else truncated and cut to 16 bits; a channel is the low byte of the truncated
    // number
    static uint16_t     CoordinateFromNumber    ( float f )
    {
        return f > 0.0f ? uint16_t(uint64_t(ScriptAPIConversions::TruncateToInteger(f)) & 0xFFFFu) : uint16_t(0);
    }
    static uint8_t      ChannelFromNumber       ( float f )     { return uint8_t(uint64_t(ScriptAPIConversions::TruncateToInteger(f)) & 0xFFu); }
    static GFXColor     ColorFromBytes          ( uint8_t r, uint8_t g, uint8_t b, uint8_t a );

    static bool         GetSize                 ( const GFXPixelMap *p, uint16_t &w, uint16_t &h );     // false: nil
    static bool         Lock                    ( GFXPixelMap *p );
    static void         Unlock                  ( GFXPixelMap *p );                                      // uploads when locked
    static void         SetPixel                ( GFXPixelMap *p, uint16_t x, uint16_t y, const uint8_t (&c)[4] );  // ignored outside the map
    static bool         GetPixel                ( const GFXPixelMap *p, uint16_t x, uint16_t y, uint8_t (&c)[4] );  // false outside the map
    static bool         CreateBrushFromTexture  ( GFXPixelMap *p, const String &sBrush, const String &sTexture );
    static bool         CreateBrushFromRectangle( GFXPixelMap *p, const String &sBrush, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2 );
    static void         DestroyBrush            ( GFXPixelMap *p, const String &sBrush );
    static uint32_t     GetBrushCount           ( const GFXPixelMap *p );
    static bool         GetBrushOrigin          ( const GFXPixelMap *p, const String &sBrush, uint16_t &x, uint16_t &y );
    static void         SetBrushOrigin          ( GFXPixelMap *p, const String &sBrush, uint16_t x, uint16_t y );
    static bool         GetBrushSize            ( const GFXPixelMap *p, const String &sBrush, uint16_t &w, uint16_t &h );
    static void         SetPenColor             ( GFXPixelMap *p, const uint8_t (&c)[4] );
    static void         SetPenBrush             ( GFXPixelMap *p, const String &sBrush );
    static void         SetPenMode              ( GFXPixelMap *p, uint8_t e );
    static void         SetFillColor            ( GFXPixelMap *p, const uint8_t (&c)[4] );
    static void         SetFillBrush            ( GFXPixelMap *p, const String &sBrush );
    static void         SetFillMode             ( GFXPixelMap *p, uint8_t e );
    static void         SetBlendMode            ( GFXPixelMap *p, uint8_t e );
    static void         DrawPoint               ( GFXPixelMap *p, uint16_t x, uint16_t y );
    static void         DrawLine                ( GFXPixelMap *p, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2 );
    static void         DrawRectangle           ( GFXPixelMap *p, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2 );
    static bool         SaveToTexture           ( GFXPixelMap *p, const String &sName );   // extensions tga and jpg
    static GFXPixelMap *GetResource             ( const String &sName );                   // already loaded, or null

    // Native plug-ins only: the whole map at once, width x height R, G, B, A pixels
    static void         SetPixels               ( GFXPixelMap *p, const void *pPixels );   // while locked; null: nothing
    static const void  *GetPixels               ( const GFXPixelMap *p );                  // null without a map
};

}} // namespace Corvane::EngineCore
