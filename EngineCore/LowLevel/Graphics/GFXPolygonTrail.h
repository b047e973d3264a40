/*
 * Declares a counted resource whose accessors mostly read and write plain members. Running
 * instances read these values again at each step, so a new lifetime or generation step also
 * affects trails already in motion, and a new segment count makes an instance rebuild its ring.
 * Load and Save move the whole set to and from a file, while the texture is shared by reference.
 */
#pragma once
// Polygon trail resource: the parameters shared by every running trail of one kind (segment rate,
// lifetime and count, three colours along a segment's age, the width at the end, a texture and
// the blending flags). It holds no segments: GFXPolygonTrailInstance does. Main thread only.

#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class GFXTexture;

// Objects come from Create and end through Release. The private constructor and destructor keep
// trails off the stack and out of reach of a plain delete, either of which would bypass the
// reference count.
class GFXPolygonTrail : public Resource
{
public:
    // Save puts this in the file header and Load passes it to the header check, so it belongs with
    // the field order used by both.
    static constexpr uint8_t  kFileVersion          = 1;
    // These bits are written to files as they stand, so changing a value would change the meaning
    // of trails already saved.
    static constexpr uint32_t kFlagAdditiveBlending = 0x1;
    static constexpr uint32_t kFlagTextureWrapping  = 0x2;
    static constexpr uint32_t kFlagAutoStart        = 0x4;

    // Lifetime
    static bool         Create                      ( GFXPolygonTrail **ppOut );    // false, logged, when out of memory
    void                Release                     ( ) override;

    // Resource operations
    bool                SearchReferencedResources   ( Type eType, Array<ResourceRef, 0> &aRefs, bool bOnlyModified, bool bNested ) const override;
    uint32_t            ComputeDeviceMemoryUsed     ( ) const override          { return 0; }
    // A fixed figure: it does not vary with the settings and leaves the texture out.
    uint32_t            ComputeSystemMemoryUsed     ( ) const override          { return 28; }
    bool                Load                        ( ) override;               // members unchanged when the file is bad
    bool                Reload                      ( ) override;               // texture released first
    bool                Save                        ( ) override;               // version 1

    // Parameters, stored as given (no clamping)
    uint16_t            GetSegmentMaxCount          ( ) const                   { return iSegmentMaxCount; }
    GFXColor            GetSegmentStartColor        ( ) const                   { return oSegmentStartColor; }
    GFXColor            GetSegmentMiddleColor       ( ) const                   { return oSegmentMiddleColor; }
    GFXColor            GetSegmentEndColor          ( ) const                   { return oSegmentEndColor; }
    float               GetSegmentEndSpacing        ( ) const                   { return fSegmentEndSpacing; }
    // Seconds that must be exceeded before an instance drops another segment. An instance makes at
    // most one per frame, so a step shorter than a frame gives one segment per frame.
    float               GetSegmentGenerationStep    ( ) const                   { return fSegmentGenerationStep; }
    // Seconds; a segment is retired once its age is greater than this, not when it is equal.
    float               GetSegmentLifeTime          ( ) const                   { return fSegmentLifeTime; }
    float               GetSegmentMiddleTime        ( ) const;                  // byte / 255
    GFXTexture         *GetTexture                  ( ) const                   { return pTexture; }
    bool                UseAdditiveBlending         ( ) const                   { return (iTrailFlags & kFlagAdditiveBlending) != 0; }
    bool                UseTextureWrapping          ( ) const                   { return (iTrailFlags & kFlagTextureWrapping) != 0; }
    bool                UseAutoStart                ( ) const                   { return (iTrailFlags & kFlagAutoStart) != 0; }
    // An instance compares its ring size with this value at each step, so a change empties the
    // ribbon and allocates a new ring. With 0 there is no ring and nothing is made.
    void                SetSegmentMaxCount          ( uint16_t n )              { iSegmentMaxCount = n; }
    void                SetSegmentStartColor        ( GFXColor c )              { oSegmentStartColor = c; }
    void                SetSegmentMiddleColor       ( GFXColor c )              { oSegmentMiddleColor = c; }
    void                SetSegmentEndColor          ( GFXColor c )              { oSegmentEndColor = c; }
    void                SetSegmentEndSpacing        ( float f )                 { fSegmentEndSpacing = f; }
    void                SetSegmentGenerationStep    ( float f )                 { fSegmentGenerationStep = f; }
    void                SetSegmentLifeTime          ( float f )                 { fSegmentLifeTime = f; }
    void                SetSegmentMiddleTime        ( float f );                // f x 255, truncated, low 8 bits
    void                SetUseAdditiveBlending      ( bool b )                  { SetFlag(kFlagAdditiveBlending, b); }
    void                SetUseTextureWrapping       ( bool b )                  { SetFlag(kFlagTextureWrapping, b); }
    // Instances look at this flag when the trail is assigned to them; changing it later neither
    // stops nor starts those already attached.
    void                SetUseAutoStart             ( bool b )                  { SetFlag(kFlagAutoStart, b); }
    void                SetTexture                  ( GFXTexture *p );          // counted; nothing when unchanged

private:
    // Memory::New and Memory::Delete need access to the private constructor and destructor.
    friend class Memory;
                        GFXPolygonTrail             ( );
                       ~GFXPolygonTrail             ( ) override;
    // Changes one bit and keeps the others: with flags 0x5, clearing 0x4 leaves 0x1.
    void                SetFlag                     ( uint32_t iBit, bool b )   { iTrailFlags = b ? (iTrailFlags | iBit) : (iTrailFlags & ~iBit); }

    // Load stores the whole word and Save writes it back, so bits without a constant above survive
    // a round trip.
    uint32_t            iTrailFlags                 = 0;
    // Counted reference, null when untextured. Assign it through SetTexture only, or the count
    // goes wrong.
    GFXTexture         *pTexture                    = nullptr;
    // The three colours get their defaults in the constructor body, not here.
    GFXColor            oSegmentStartColor;
    GFXColor            oSegmentMiddleColor;
    GFXColor            oSegmentEndColor;
    float               fSegmentEndSpacing          = 0.0f;
    float               fSegmentGenerationStep      = 0.1f;
    // Upper bound on living segments; when it is reached the oldest is overwritten. With the
    // defaults, a segment about every 0.1 s living 1 s keeps about ten alive, well below 32.
    uint16_t            iSegmentMaxCount            = 32;
    // Fraction of the lifetime in 255ths, so 127 is just under one half.
    uint8_t             iSegmentMiddleTime          = 127;
    float               fSegmentLifeTime            = 1.0f;
};

}} // namespace Corvane::EngineCore
