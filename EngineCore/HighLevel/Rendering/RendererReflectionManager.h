#pragma once
// Reflection and refraction maps of the scene's reflectors, drawn once per frame before the main
// camera pass. For each visible reflector a camera of the manager's own is placed (mirrored about
// the reflector's plane for the reflection, at the main camera for the refraction) and a whole
// camera pass of the renderer is drawn into the reflector's render map, straight into its texture
// where the device can, else into a corner of the frame and copied.

#include "EngineCore/LowLevel/Core/Array.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class GFXRenderMap;
class Object;
class ObjectCameraAttributes;
class ObjectReflectorAttributes;
class Renderer;

class RendererReflectionManager
{
public:
                RendererReflectionManager( );                       // makes the reflection camera
               ~RendererReflectionManager( );                       // drops its reference to the camera
    // Not copyable: a copy would share the camera without holding a reference to it
                RendererReflectionManager( const RendererReflectionManager & ) = delete;
    RendererReflectionManager &operator= ( const RendererReflectionManager & ) = delete;

    void        SetRenderer     ( Renderer *p )                     { if (p != pRenderer) pRenderer = p; }
    Renderer   *GetRenderer     ( ) const                           { return pRenderer; }
    bool        Update          ( );                                // the passes of this frame; always true

    // Queries
    const Array<Object *, 0> &GetReflectors( ) const               { return aReflectors; }   // of the last Update
    Object     *GetReflectionCamera( ) const                        { return pReflectionCamera; }

private:
    enum PassKind { kPassReflection, kPassRefraction };
    void        AddReflector    ( Object *p );                      // once each
    void        AddReflectable  ( Object *p );
    void        DrawPass        ( PassKind e, Object *pMainCamera, ObjectReflectorAttributes *pReflector,
                                  float fTextureAspect, float fFrameBufferAspect );
    bool        BindRenderMap   ( GFXRenderMap *pMap );             // true: straight into the map

    Renderer   *pRenderer       = nullptr;
    Array<Object *, 0> aReflectors;                                 // rebuilt by every Update
    Array<Object *, 0> aReflectables;                               // filled by AddReflectable only
    Object     *pReflectionCamera = nullptr;                        // one reference held
};

}} // namespace Corvane::EngineCore
