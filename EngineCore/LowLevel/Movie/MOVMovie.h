#pragma once
// Movie resource: a video played into a texture. So far the resource and its current texture;
// decoding, sound and playback come with the rest of the class.

#include "EngineCore/LowLevel/Core/Resource.h"

namespace Corvane { namespace EngineCore {

class GFXTexture;

class MOVMovie : public Resource
{
public:
    // Lifetime
    static bool         Create                      ( MOVMovie **ppOut );       // false, logged, when out of memory
    void                Release                     ( ) override;

    // Resource operations
    bool                Load                        ( ) override                { return false; }
    bool                Reload                      ( ) override                { return Load(); }
    bool                Save                        ( ) override                { return false; }

    GFXTexture         *GetTexture                  ( ) const                   { return pTexture; }  // current picture; may be null

protected:
                        MOVMovie                    ( ) : Resource(kTypeMovie) { }
                       ~MOVMovie                    ( ) override;
    friend class Memory;

    GFXTexture         *pTexture                    = nullptr;                  // counted
};

}} // namespace Corvane::EngineCore
