/*
 * Holds the settings of one vortex for other code to read and write; no force is computed here.
 * Three strengths, each paired with a damping, stand next to an axis that is stored twice, once
 * local and once global. The two copies are independent members, so nothing in the class carries a
 * change from one to the other.
 */
#pragma once
// A force field that spins particles around an axis: pulled towards it, dropped along it and
// carried around it, each with its own damping. Position and direction are in the owning object's
// space; their global copies are written by the owner each frame.

#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleField.h"

namespace Corvane { namespace EngineCore {

class GFXParticleVortexField : public GFXParticleField
{
public:
    static GFXParticleVortexField *Create( );                       // null when out of memory
    void        Release         ( ) override;

    float       GetRadialPull   ( ) const                           { return fRadialPull; }
    // Stored as given, like the other two strengths: zero and negative values are kept.
    void        SetRadialPull   ( float f )                         { fRadialPull = f; }
    float       GetRadialPullDamping( ) const                       { return fRadialPullDamping; }
    void        SetRadialPullDamping( float f );                    // [0, 1]
    float       GetAxialDrop    ( ) const                           { return fAxialDrop; }
    void        SetAxialDrop    ( float f )                         { fAxialDrop = f; }
    float       GetAxialDropDamping( ) const                        { return fAxialDropDamping; }
    void        SetAxialDropDamping( float f );                     // [0, 1]
    float       GetOrbitalSpeed ( ) const                           { return fOrbitalSpeed; }
    void        SetOrbitalSpeed ( float f )                         { fOrbitalSpeed = f; }
    float       GetOrbitalSpeedDamping( ) const                     { return fOrbitalSpeedDamping; }
    void        SetOrbitalSpeedDamping( float f );                  // [0, 1]
    // Returns a reference to the member, not a copy: it shows later changes and is valid only as
    // long as the field lives.
    const Vector3 &GetLocalPosition( ) const                        { return vLocalPosition; }
    // Leaves vGlobalPosition alone: GetGlobalPosition returns the previous value until
    // SetGlobalPosition is called.
    void        SetLocalPosition( const Vector3 &v )                { vLocalPosition = v; }
    const Vector3 &GetLocalDirection( ) const                       { return vLocalDirection; }
    // The length is not normalised: (0, 2, 0) is kept with length 2.
    void        SetLocalDirection( const Vector3 &v )               { vLocalDirection = v; }
    const Vector3 &GetGlobalPosition( ) const                       { return vGlobalPosition; }
    void        SetGlobalPosition( const Vector3 &v )               { vGlobalPosition = v; }
    const Vector3 &GetGlobalDirection( ) const                      { return vGlobalDirection; }
    void        SetGlobalDirection( const Vector3 &v )              { vGlobalDirection = v; }

private:
    // Constructor and destructor are private, so outside this class only Memory can build or
    // delete a field; a local variable of this type or a plain delete elsewhere does not compile.
    friend class Memory;
                GFXParticleVortexField( )                           : GFXParticleField(kKindVortex) { }
               ~GFXParticleVortexField( ) override                  { }

    // All three strengths start at 1 with a damping of 0.05, so a new field is not neutral until
    // they are set to 0.
    float       fRadialPull             = 1.0f;
    float       fRadialPullDamping      = 0.05f;
    float       fAxialDrop              = 1.0f;
    float       fAxialDropDamping       = 0.05f;
    float       fOrbitalSpeed           = 1.0f;
    float       fOrbitalSpeedDamping    = 0.05f;
    Vector3     vLocalPosition          = Vector3(0.0f, 0.0f, 0.0f);
    Vector3     vLocalDirection         = Vector3(0.0f, 1.0f, 0.0f);
    // Starts equal to the local pair, so both agree until one of them is set.
    Vector3     vGlobalPosition         = Vector3(0.0f, 0.0f, 0.0f);
    Vector3     vGlobalDirection        = Vector3(0.0f, 1.0f, 0.0f);
};

}} // namespace Corvane::EngineCore
