#pragma once
// Pixel map resource: an image that scripts draw into on the processor and that the engine shows
// through its texture. So far the resource and its texture; drawing, files and the pixel buffer
// come with the rest of the class.

#include "EngineCore/LowLevel/Core/Resource.h"

namespace Corvane { namespace EngineCore {

class GFXTexture;

class GFXPixelMap : public Resource
{
public:
    // Lifetime
    static bool         Create                      ( GFXPixelMap **ppOut );    // false, logged, when out of memory
    void                Release                     ( ) override;

    // Resource operations
    bool                Load                        ( ) override                { return false; }
    bool                Reload                      ( ) override                { return Load(); }
    bool                Save                        ( ) override                { return false; }

    GFXTexture         *GetTexture                  ( ) const                   { return pTexture; }  // may be null

protected:
                        GFXPixelMap                 ( ) : Resource(kTypePixelMap) { }
                       ~GFXPixelMap                 ( ) override;
    friend class Memory;

    GFXTexture         *pTexture                    = nullptr;                  // counted
};

}} // namespace Corvane::EngineCore
