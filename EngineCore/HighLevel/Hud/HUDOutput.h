#pragma once
// An offscreen output of a HUD tree: a render map and the top-level components drawn into it
// instead of onto the screen.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"

namespace Corvane { namespace EngineCore {

class GFXRenderMap;
class HUDElement;

class HUDOutput
{
public:
                HUDOutput       ( )                                 { }
               ~HUDOutput       ( )                                 { SetRenderMap(nullptr); }
                HUDOutput       ( const HUDOutput & )               = delete;
    HUDOutput  &operator=       ( const HUDOutput & )               = delete;

    GFXRenderMap *GetRenderMap  ( ) const                           { return pRenderMap; }
    void        SetRenderMap    ( GFXRenderMap *p );                // counted
    uint32_t    GetElementCount ( ) const                           { return aElements.GetCount(); }
    HUDElement *GetElementAt    ( uint32_t i ) const                { return i < aElements.GetCount() ? aElements[i] : nullptr; }
    bool        Contains        ( HUDElement *p ) const             { return aElements.Contains(p); }
    bool        AddElement      ( HUDElement *p )                   { return aElements.AddIfNotPresent(p); }   // false when present
    bool        RemoveElement   ( HUDElement *p )                   { uint32_t i; if (!aElements.Search(p, i)) return false; aElements.RemoveAt(i); return true; }

private:
    GFXRenderMap *pRenderMap    = nullptr;
    Array<HUDElement *, kMemHUD> aElements;
};

}} // namespace Corvane::EngineCore
