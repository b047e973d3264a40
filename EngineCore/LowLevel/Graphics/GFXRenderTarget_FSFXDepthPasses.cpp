// The depth passes of the full-screen effects (depth of field, ambient occlusion, outlines, depth
// restore) and the FXAA filter. The device's depth and anti-aliasing passes they draw with are not
// built yet: until then these effects leave the frame as drawn and answer false.
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"

namespace Corvane { namespace EngineCore {

bool GFXRenderTarget::PerformDepthBlur( )                           { return false; }
bool GFXRenderTarget::PerformSSAO( bool )                           { return false; }
bool GFXRenderTarget::PerformDepthOutline( )                        { return false; }
bool GFXRenderTarget::RestoreFramebufferDepthFromCopyTexture( )     { return false; }
bool GFXRenderTarget::RestoreFramebufferFromCopyTextures( )         { return false; }
bool GFXRenderTarget::PerformFSAA_FXAA( )                           { return false; }

}} // namespace Corvane::EngineCore
