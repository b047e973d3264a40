/*
 * Runs pixel-map drawing for scripts through two front ends, Lua and native, over one shared set
 * of static operations. A handler reads the map handle, numbers and text from its arguments, calls
 * the matching operation and pushes the outcome. The operations turn a null map into false, 0,
 * null or no action, and otherwise work on the GFXPixelMap. Pen, fill, blend mode, brushes and the
 * lock live in the map, so nothing is remembered here between calls; writes take effect only
 * between Lock and Unlock. The bindings differ mainly in numbering: Lua arguments count from 1,
 * native ones from 0.
 */
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_PixelMap.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/Vlmx/AIVariable.h"

#include "EngineCore/HighLevel/AI/Native/NativeCallbackOf.h"
#include <lua.hpp>

#include <cstring>

namespace Corvane { namespace EngineCore {

// Conversions --------------------------------------------------------------------------------------

// Inline, as the pixel operation that uses it: both bindings call them from this file only
inline GFXColor AIScriptAPI_PixelMap::ColorFromBytes( uint8_t r, uint8_t g, uint8_t b, uint8_t a )
{
    // Red lands in the top byte and alpha in the lowest: 255, 128, 0, 255 gives 0xFF8000FF. The
    // casts come before the shifts because a uint8_t would otherwise be promoted to a signed int,
    // where a red of 128 or more shifted by 24 does not fit.
    GFXColor c;
    c.SetR8G8B8A8((uint32_t(r) << 24) | (uint32_t(g) << 16) | (uint32_t(b) << 8) | a);
    return c;
}

// Operations ---------------------------------------------------------------------------------------

bool AIScriptAPI_PixelMap::GetSize( const GFXPixelMap *p, uint16_t &w, uint16_t &h )
{
    // On false, w and h keep what the caller put in them, so the result has to be tested before
    // they are used.
    if (p == nullptr) return false;
    w = p->GetWidth();
    h = p->GetHeight();
    return true;
}

// False covers both a null map and a lock the map itself refused; the caller cannot tell the two
// apart.
bool AIScriptAPI_PixelMap::Lock( GFXPixelMap *p )       { return p && p->Lock(); }
void AIScriptAPI_PixelMap::Unlock( GFXPixelMap *p )     { if (p) p->Unlock(true); }

inline void AIScriptAPI_PixelMap::SetPixel( GFXPixelMap *p, uint16_t x, uint16_t y, const uint8_t (&c)[4] )
{
    if (p) p->SetPixel(x, y, ColorFromBytes(c[0], c[1], c[2], c[3]));      // the map ignores it unlocked or outside
}

// Works on the stored bytes directly and does not ask for a lock. When it returns false, c has not
// been written.
bool AIScriptAPI_PixelMap::GetPixel( const GFXPixelMap *p, uint16_t x, uint16_t y, uint8_t (&c)[4] )
{
    // Coordinates are unsigned, so only the upper limits need a test. Testing x by itself matters:
    // an x past the width would otherwise index a pixel of a later row.
    if (p == nullptr || x >= p->GetWidth() || y >= p->GetHeight()) return false;
    // Rows follow one another without padding, 4 bytes a pixel: in a map 256 wide, x 3 and y 2
    // give (2 * 256 + 3) * 4 = 2060. The arithmetic is 64-bit because 65535 * 65535 already
    // overflows a signed int.
    const uint64_t i = (uint64_t(y) * p->GetWidth() + x) * 4u;
    // Compares the end of the pixel, not its start, with the bytes held. For a 2 x 2 map with 4
    // pixels the last one starts at 12 and ends at 16, which still passes; with an empty array
    // even pixel 0 fails, as 4 > 0.
    if (i + 4u > uint64_t(p->GetPixels().GetCount()) * 4u) return false;     // a map whose pixels are not there yet
    // The four bytes are copied in memory order with no unpacking, so the order in c is the order
    // of the buffer.
    std::memcpy(c, p->GetPixelBytes() + i, 4);
    return true;
}

bool AIScriptAPI_PixelMap::CreateBrushFromTexture( GFXPixelMap *p, const String &sBrush, const String &sTexture )
{
    // An empty texture name is refused before the map is asked. The brush name is passed on
    // unchecked, so what an empty or already used one does is decided by the map.
    return p && !sTexture.IsEmpty() && p->CreateBrushFromTexture(sBrush, sTexture);
}

bool AIScriptAPI_PixelMap::CreateBrushFromRectangle( GFXPixelMap *p, const String &sBrush, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2 )
{
    // The corners go on in the order given; nothing here sorts them or holds them to the map's
    // size.
    return p && p->CreateBrushFromRectangle(sBrush, x1, y1, x2, y2);
}

void AIScriptAPI_PixelMap::DestroyBrush( GFXPixelMap *p, const String &sBrush )  { if (p) p->DestroyBrush(sBrush); }
uint32_t AIScriptAPI_PixelMap::GetBrushCount( const GFXPixelMap *p )             { return p ? p->GetBrushCount() : 0u; }

bool AIScriptAPI_PixelMap::GetBrushOrigin( const GFXPixelMap *p, const String &sBrush, uint16_t &x, uint16_t &y )
{
    // The map answers with pointers to its values, null when it has none for that name. They are
    // read at once and not kept, so later changes to the brushes cannot leave a stale pointer
    // here.
    const uint16_t *px = p ? p->GetBrushOriginX(sBrush) : nullptr, *py = p ? p->GetBrushOriginY(sBrush) : nullptr;
    if (px == nullptr || py == nullptr) return false;
    x = *px;
    y = *py;
    return true;
}

void AIScriptAPI_PixelMap::SetBrushOrigin( GFXPixelMap *p, const String &sBrush, uint16_t x, uint16_t y )
{
    if (p) p->SetBrushOrigin(sBrush, x, y);
}

bool AIScriptAPI_PixelMap::GetBrushSize( const GFXPixelMap *p, const String &sBrush, uint16_t &w, uint16_t &h )
{
    // Same pattern as the origin: both lookups must succeed before either output is written, so
    // the caller gets a full pair or an untouched one.
    const uint16_t *pw = p ? p->GetBrushWidth(sBrush) : nullptr, *ph = p ? p->GetBrushHeight(sBrush) : nullptr;
    if (pw == nullptr || ph == nullptr) return false;
    w = *pw;
    h = *ph;
    return true;
}

void AIScriptAPI_PixelMap::SetPenColor( GFXPixelMap *p, const uint8_t (&c)[4] )   { if (p) p->SetPenColor(ColorFromBytes(c[0], c[1], c[2], c[3])); }
void AIScriptAPI_PixelMap::SetPenBrush( GFXPixelMap *p, const String &sBrush )    { if (p) p->SetPenBrush(sBrush); }
// The mode is passed as a plain byte with no range test here; the same holds for the fill and
// blend modes.
void AIScriptAPI_PixelMap::SetPenMode( GFXPixelMap *p, uint8_t e )                { if (p) p->SetPenMode(e); }
void AIScriptAPI_PixelMap::SetFillColor( GFXPixelMap *p, const uint8_t (&c)[4] )  { if (p) p->SetFillColor(ColorFromBytes(c[0], c[1], c[2], c[3])); }
void AIScriptAPI_PixelMap::SetFillBrush( GFXPixelMap *p, const String &sBrush )   { if (p) p->SetFillBrush(sBrush); }
void AIScriptAPI_PixelMap::SetFillMode( GFXPixelMap *p, uint8_t e )               { if (p) p->SetFillMode(e); }
void AIScriptAPI_PixelMap::SetBlendMode( GFXPixelMap *p, uint8_t e )              { if (p) p->SetBlendMode(e); }

// The map's drawing does nothing unless locked and picks the pen and fill by their modes
void AIScriptAPI_PixelMap::DrawPoint( GFXPixelMap *p, uint16_t x, uint16_t y )                               { if (p) p->DrawPoint(x, y); }
void AIScriptAPI_PixelMap::DrawLine( GFXPixelMap *p, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2 )      { if (p) p->DrawLine(x1, y1, x2, y2); }
void AIScriptAPI_PixelMap::DrawRectangle( GFXPixelMap *p, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2 ) { if (p) p->DrawRectangle(x1, y1, x2, y2); }

bool AIScriptAPI_PixelMap::SaveToTexture( GFXPixelMap *p, const String &sName )
{
    // The last two arguments are fixed at 0, so scripts choose the name only.
    return p && p->SaveToTexture(sName, 0, 0);
}

GFXPixelMap *AIScriptAPI_PixelMap::GetResource( const String &sName )     { return GFXPixelMap::FindLoaded(sName); }

// No size comes with the pointer, so the caller must supply the whole map: for 256 x 128 that is
// 256 * 128 * 4 = 131072 bytes.
void AIScriptAPI_PixelMap::SetPixels( GFXPixelMap *p, const void *pPixels )   { if (p) p->SetPixels(pPixels); }
// Hands out the map's own address, not a copy, so the caller must not free it or use it beyond the
// map's life.
const void *AIScriptAPI_PixelMap::GetPixels( const GFXPixelMap *p )           { return p ? p->GetPixelBytes() : nullptr; }

// Lua bindings -------------------------------------------------------------------------------------

namespace {

using namespace ScriptAPICall;
// The handlers below bear the same names as the operations, so the P:: prefix is what marks a call
// to the operation instead of the handler. Both unnamed namespaces in this source are one and the
// same, so the native half uses this alias too.
typedef AIScriptAPI_PixelMap P;

// The cast holds only because the kind asked for here is the one GetResourceHandle pushes its maps
// under; change the two together.
GFXPixelMap *MapAt( lua_State *L, int i )   { return static_cast<GFXPixelMap *>(ReadHandle(L, i, AIStack::kHandlePixelMap)); }
// Coordinates wrap at 16 bits and do not clamp at the top: 3.9 gives 3 and -5 gives 0, but 65537
// gives 1, which may lie inside the map.
uint16_t CoordAt( lua_State *L, int i )     { return P::CoordinateFromNumber(ReadNumber(L, i)); }
// Missing text becomes an empty String, so the operations can take a reference and never see a
// null name.
String TextAt( lua_State *L, int i )        { const char *p = ReadText(L, i); return String(p ? p : ""); }

// Fills c from four consecutive arguments, i to i + 3, in the order R, G, B, A.
void ColorAt( lua_State *L, int i, uint8_t (&c)[4] )
{
    // Channels run from 0 to 255 and wrap: 300 becomes 44, and a fraction such as 0.5 becomes 0.
    for (int k = 0; k < 4; ++k) c[k] = P::ChannelFromNumber(ReadNumber(L, i + k));
}

// Pushes exactly one value in either case, a number or nil, to match the count of 1 it returns.
// Width and height share it so that they treat a null map alike.
int PushSize( lua_State *L, bool bWidth )
{
    uint16_t w = 0, h = 0;
    if (P::GetSize(MapAt(L, 1), w, h)) PushUnsigned(L, bWidth ? w : h); else PushNil(L);
    return 1;
}

int GetWidth( lua_State *L )        { return PushSize(L, true); }
int GetHeight( lua_State *L )       { return PushSize(L, false); }
int Lock( lua_State *L )            { PushBoolean(L, P::Lock(MapAt(L, 1))); return 1; }
int Unlock( lua_State *L )          { P::Unlock(MapAt(L, 1)); return 0; }

// Arguments are the map, x, y, then the four channels at 4 to 7.
int SetPixel( lua_State *L )
{
    uint8_t c[4];
    ColorAt(L, 4, c);
    P::SetPixel(MapAt(L, 1), CoordAt(L, 2), CoordAt(L, 3), c);
    return 0;
}

int GetPixel( lua_State *L )
{
    uint8_t c[4];
    const bool b = P::GetPixel(MapAt(L, 1), CoordAt(L, 2), CoordAt(L, 3), c);
    // Four values are pushed whether or not the read worked, since the handler reports four
    // results; a failed read gives four nils, so a script can tell it from a black transparent
    // pixel.
    for (uint8_t v : c) { if (b) PushUnsigned(L, v); else PushNil(L); }
    return 4;
}

int CreateBrushFromTexture( lua_State *L )      { PushBoolean(L, P::CreateBrushFromTexture(MapAt(L, 1), TextAt(L, 2), TextAt(L, 3))); return 1; }
int DestroyBrush( lua_State *L )                { P::DestroyBrush(MapAt(L, 1), TextAt(L, 2)); return 0; }
int GetBrushCount( lua_State *L )               { PushUnsigned(L, P::GetBrushCount(MapAt(L, 1))); return 1; }

int CreateBrushFromRectangle( lua_State *L )
{
    PushBoolean(L, P::CreateBrushFromRectangle(MapAt(L, 1), TextAt(L, 2), CoordAt(L, 3), CoordAt(L, 4), CoordAt(L, 5), CoordAt(L, 6)));
    return 1;
}

int GetBrushOrigin( lua_State *L )
{
    // Both branches below push two values, as the returned count of 2 requires.
    uint16_t x = 0, y = 0;
    if (P::GetBrushOrigin(MapAt(L, 1), TextAt(L, 2), x, y)) { PushUnsigned(L, x); PushUnsigned(L, y); }
    else { PushNil(L); PushNil(L); }
    return 2;
}

int SetBrushOrigin( lua_State *L )  { P::SetBrushOrigin(MapAt(L, 1), TextAt(L, 2), CoordAt(L, 3), CoordAt(L, 4)); return 0; }

int PushBrushSize( lua_State *L, bool bWidth )
{
    uint16_t w = 0, h = 0;
    if (P::GetBrushSize(MapAt(L, 1), TextAt(L, 2), w, h)) PushUnsigned(L, bWidth ? w : h); else PushNil(L);
    return 1;
}

int GetBrushWidth( lua_State *L )   { return PushBrushSize(L, true); }
int GetBrushHeight( lua_State *L )  { return PushBrushSize(L, false); }

// With no coordinates in the call, the colour starts right after the map, at arguments 2 to 5.
int SetPenColor( lua_State *L )     { uint8_t c[4]; ColorAt(L, 2, c); P::SetPenColor(MapAt(L, 1), c); return 0; }
int SetFillColor( lua_State *L )    { uint8_t c[4]; ColorAt(L, 2, c); P::SetFillColor(MapAt(L, 1), c); return 0; }
int SetPenBrush( lua_State *L )     { P::SetPenBrush(MapAt(L, 1), TextAt(L, 2)); return 0; }
int SetFillBrush( lua_State *L )    { P::SetFillBrush(MapAt(L, 1), TextAt(L, 2)); return 0; }
int SetPenMode( lua_State *L )      { P::SetPenMode(MapAt(L, 1), ReadByte(L, 2)); return 0; }
int SetFillMode( lua_State *L )     { P::SetFillMode(MapAt(L, 1), ReadByte(L, 2)); return 0; }
int SetBlendMode( lua_State *L )    { P::SetBlendMode(MapAt(L, 1), ReadByte(L, 2)); return 0; }
int DrawPoint( lua_State *L )       { P::DrawPoint(MapAt(L, 1), CoordAt(L, 2), CoordAt(L, 3)); return 0; }
int DrawLine( lua_State *L )        { P::DrawLine(MapAt(L, 1), CoordAt(L, 2), CoordAt(L, 3), CoordAt(L, 4), CoordAt(L, 5)); return 0; }
int DrawRectangle( lua_State *L )   { P::DrawRectangle(MapAt(L, 1), CoordAt(L, 2), CoordAt(L, 3), CoordAt(L, 4), CoordAt(L, 5)); return 0; }
int SaveToTexture( lua_State *L )   { PushBoolean(L, P::SaveToTexture(MapAt(L, 1), TextAt(L, 2))); return 1; }

int GetResourceHandle( lua_State *L )
{
    // Looks only among maps already loaded, so a name that is not loaded yields nil and starts no
    // load.
    GFXPixelMap *m = P::GetResource(TextAt(L, 1));
    if (m) PushHandle(L, AIStack::kHandlePixelMap, m); else PushNil(L);
    return 1;
}

} // namespace

// Native binding ------------------------------------------------------------------------------------
// Read and written as the Lua binding does; setPixels and getPixels exist only here.

namespace {

// These readers overload the Lua ones on the type of the first parameter; k counts from 0, so the
// map is argument 0 here and 1 in Lua.
[[gnu::always_inline]] inline GFXPixelMap *MapAt( const NativeArgs &a, uint32_t k )   { return static_cast<GFXPixelMap *>(a.ReadHandle(k, AIStack::kHandlePixelMap)); }
[[gnu::always_inline]] inline uint16_t CoordAt( const NativeArgs &a, uint32_t k )     { return P::CoordinateFromNumber(a.ReadNumber(k)); }
String TextAt( const NativeArgs &a, uint32_t k )        { const char *p = a.ReadText(k).GetBuffer(); return String(p ? p : ""); }

[[gnu::always_inline]] inline void ColorAt( const NativeArgs &a, uint32_t k, uint8_t (&c)[4] )
{
    for (uint32_t i = 0; i < 4; ++i) c[i] = P::ChannelFromNumber(a.ReadNumber(k + i));
}

// Handlers of this half return nothing: the results object gathers the values, so there is no
// count to keep in step with the pushes.
void PushSize( const NativeArgs &a, NativeResults &r, bool bWidth )
{
    uint16_t w = 0, h = 0;
    if (P::GetSize(MapAt(a, 0), w, h)) r.PushUnsigned(bWidth ? w : h); else r.PushNil();
}

void PushBrushSize( const NativeArgs &a, NativeResults &r, bool bWidth )
{
    uint16_t w = 0, h = 0;
    if (P::GetBrushSize(MapAt(a, 0), TextAt(a, 1), w, h)) r.PushUnsigned(bWidth ? w : h); else r.PushNil();
}

void GetWidth( const NativeArgs &a, NativeResults &r )      { PushSize(a, r, true); }
void GetHeight( const NativeArgs &a, NativeResults &r )     { PushSize(a, r, false); }
void Lock( const NativeArgs &a, NativeResults &r )          { r.PushBoolean(P::Lock(MapAt(a, 0))); }
void Unlock( const NativeArgs &a, NativeResults & )         { P::Unlock(MapAt(a, 0)); }

void SetPixel( const NativeArgs &a, NativeResults & )
{
    uint8_t c[4];
    // Channels sit at arguments 3 to 6, one lower than in the Lua handler.
    ColorAt(a, 3, c);
    P::SetPixel(MapAt(a, 0), CoordAt(a, 1), CoordAt(a, 2), c);
}

void GetPixel( const NativeArgs &a, NativeResults &r )
{
    uint8_t c[4];
    const bool b = P::GetPixel(MapAt(a, 0), CoordAt(a, 1), CoordAt(a, 2), c);
    for (uint8_t v : c) { if (b) r.PushUnsigned(v); else r.PushNil(); }
}

// Only an address (type 0x80) is taken. Handle numbers have 32 bits and program memory lies above
// 4 GiB (position-independent programs), so a value that could be a handle number is no pixel buffer.
void SetPixels( const NativeArgs &a, NativeResults & )
{
    const VLMX::AIVariable &v = a.Get(1);
    // The type is tested first, so the value is read as an address only when it is one. The limit
    // is strict: 0xFFFFFFFF is dropped and 0x100000000 passes. A null address is dropped as well,
    // and the script gets no result either way.
    if (v.GetType() == VLMX::AIVariable::eTypeHandle && reinterpret_cast<uintptr_t>(v.GetHandleValue()) > 0xFFFFFFFFu)
        P::SetPixels(MapAt(a, 0), v.GetHandleValue());
}


void CreateBrushFromTexture( const NativeArgs &a, NativeResults &r )    { r.PushBoolean(P::CreateBrushFromTexture(MapAt(a, 0), TextAt(a, 1), TextAt(a, 2))); }
void DestroyBrush( const NativeArgs &a, NativeResults & )               { P::DestroyBrush(MapAt(a, 0), TextAt(a, 1)); }
void GetBrushCount( const NativeArgs &a, NativeResults &r )             { r.PushUnsigned(P::GetBrushCount(MapAt(a, 0))); }

void CreateBrushFromRectangle( const NativeArgs &a, NativeResults &r )
{
    r.PushBoolean(P::CreateBrushFromRectangle(MapAt(a, 0), TextAt(a, 1), CoordAt(a, 2), CoordAt(a, 3), CoordAt(a, 4), CoordAt(a, 5)));
}

void GetBrushOrigin( const NativeArgs &a, NativeResults &r )
{
    uint16_t x = 0, y = 0;
    if (P::GetBrushOrigin(MapAt(a, 0), TextAt(a, 1), x, y)) { r.PushUnsigned(x); r.PushUnsigned(y); }
    else { r.PushNil(); r.PushNil(); }
}

void SetBrushOrigin( const NativeArgs &a, NativeResults & )     { P::SetBrushOrigin(MapAt(a, 0), TextAt(a, 1), CoordAt(a, 2), CoordAt(a, 3)); }
void GetBrushWidth( const NativeArgs &a, NativeResults &r )     { PushBrushSize(a, r, true); }
void GetBrushHeight( const NativeArgs &a, NativeResults &r )    { PushBrushSize(a, r, false); }
void SetPenColor( const NativeArgs &a, NativeResults & )        { uint8_t c[4]; ColorAt(a, 1, c); P::SetPenColor(MapAt(a, 0), c); }
void SetFillColor( const NativeArgs &a, NativeResults & )       { uint8_t c[4]; ColorAt(a, 1, c); P::SetFillColor(MapAt(a, 0), c); }
void SetPenBrush( const NativeArgs &a, NativeResults & )        { P::SetPenBrush(MapAt(a, 0), TextAt(a, 1)); }
void SetFillBrush( const NativeArgs &a, NativeResults & )       { P::SetFillBrush(MapAt(a, 0), TextAt(a, 1)); }
// The cast keeps the low 8 bits of the index, so 257 arrives as mode 1. The fill and blend modes
// are narrowed the same way.
void SetPenMode( const NativeArgs &a, NativeResults & )         { P::SetPenMode(MapAt(a, 0), uint8_t(a.ReadIndex(1))); }
void SetFillMode( const NativeArgs &a, NativeResults & )        { P::SetFillMode(MapAt(a, 0), uint8_t(a.ReadIndex(1))); }
void SetBlendMode( const NativeArgs &a, NativeResults & )       { P::SetBlendMode(MapAt(a, 0), uint8_t(a.ReadIndex(1))); }
void DrawPoint( const NativeArgs &a, NativeResults & )          { P::DrawPoint(MapAt(a, 0), CoordAt(a, 1), CoordAt(a, 2)); }
void DrawLine( const NativeArgs &a, NativeResults & )           { P::DrawLine(MapAt(a, 0), CoordAt(a, 1), CoordAt(a, 2), CoordAt(a, 3), CoordAt(a, 4)); }
void DrawRectangle( const NativeArgs &a, NativeResults & )      { P::DrawRectangle(MapAt(a, 0), CoordAt(a, 1), CoordAt(a, 2), CoordAt(a, 3), CoordAt(a, 4)); }
void SaveToTexture( const NativeArgs &a, NativeResults &r )     { r.PushBoolean(P::SaveToTexture(MapAt(a, 0), TextAt(a, 1))); }

void GetResourceHandle( const NativeArgs &a, NativeResults &r )
{
    GFXPixelMap *m = P::GetResource(TextAt(a, 0));
    if (m) r.PushHandle(AIStack::kHandlePixelMap, m); else r.PushNil();
}

// Names each of the void handlers above once. getPixels is not among them, because NativeGetPixels
// below is written directly in the argc, args, results form.
VELMO_NATIVE_CALLBACK_OF(GetResourceHandle)
VELMO_NATIVE_CALLBACK_OF(GetWidth)
VELMO_NATIVE_CALLBACK_OF(GetHeight)
VELMO_NATIVE_CALLBACK_OF(Lock)
VELMO_NATIVE_CALLBACK_OF(Unlock)
VELMO_NATIVE_CALLBACK_OF(SetPixel)
VELMO_NATIVE_CALLBACK_OF(GetPixel)
VELMO_NATIVE_CALLBACK_OF(SetPixels)
VELMO_NATIVE_CALLBACK_OF(CreateBrushFromTexture)
VELMO_NATIVE_CALLBACK_OF(CreateBrushFromRectangle)
VELMO_NATIVE_CALLBACK_OF(DestroyBrush)
VELMO_NATIVE_CALLBACK_OF(GetBrushCount)
VELMO_NATIVE_CALLBACK_OF(GetBrushOrigin)
VELMO_NATIVE_CALLBACK_OF(SetBrushOrigin)
VELMO_NATIVE_CALLBACK_OF(GetBrushWidth)
VELMO_NATIVE_CALLBACK_OF(GetBrushHeight)
VELMO_NATIVE_CALLBACK_OF(SetPenColor)
VELMO_NATIVE_CALLBACK_OF(SetPenBrush)
VELMO_NATIVE_CALLBACK_OF(SetPenMode)
VELMO_NATIVE_CALLBACK_OF(SetFillColor)
VELMO_NATIVE_CALLBACK_OF(SetFillBrush)
VELMO_NATIVE_CALLBACK_OF(SetFillMode)
VELMO_NATIVE_CALLBACK_OF(SetBlendMode)
VELMO_NATIVE_CALLBACK_OF(DrawPoint)
VELMO_NATIVE_CALLBACK_OF(DrawLine)
VELMO_NATIVE_CALLBACK_OF(DrawRectangle)
VELMO_NATIVE_CALLBACK_OF(SaveToTexture)

// The pixel address itself (type 0x80), no handle entry; no result without a map
int NativeGetPixels( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    // The return value is the number of results written, so 0 tells the caller that results[0] was
    // not touched. The test on results has to come before the write to it.
    const GFXPixelMap *m = MapAt(NativeArgs(argc, args), 0);
    if (m == nullptr || results == nullptr) return 0;
    // The address is that of the live buffer and no lock is taken here. It is stored even if the
    // map has no pixels yet, so a plug-in should test it for null.
    results[0].SetHandleValue(P::GetPixels(m));
    return 1;
}

} // namespace

}} // namespace Corvane::EngineCore

// The handlers have internal linkage, so tables that refer to them must be built in this
// translation unit, after their definitions. The macro must be defined before the include that
// follows, as it names this package's record list.
#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_PixelMap.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
