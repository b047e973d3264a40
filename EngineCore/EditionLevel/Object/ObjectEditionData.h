#pragma once
// What an authoring tool keeps about one scene object: its name in the tool, selection, import and
// lock state, layer, the transform handles the tool may move, and the shape edition data it owns.
// Saved as a block in the object's record (constraints and layer are not part of it).

#include "EngineCore/EditionLevel/Object/ObjectShapeEditionData.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class File;
class Memory;
class Object;

class ObjectEditionData
{
public:
    // Transform constraints
    static constexpr uint16_t kAcceptTranslationX   = 0x0001;
    static constexpr uint16_t kAcceptTranslationY   = 0x0002;
    static constexpr uint16_t kAcceptTranslationZ   = 0x0004;
    static constexpr uint16_t kAcceptRotationX      = 0x0008;
    static constexpr uint16_t kAcceptRotationY      = 0x0010;
    static constexpr uint16_t kAcceptRotationZ      = 0x0020;
    static constexpr uint16_t kAcceptScaleX         = 0x0040;
    static constexpr uint16_t kAcceptScaleY         = 0x0080;
    static constexpr uint16_t kAcceptScaleZ         = 0x0100;
    static constexpr uint16_t kForceUniformScale    = 0x0200;
    static constexpr uint16_t kAcceptAll            = 0x01FF;       // the nine accept bits
    // State flags
    static constexpr uint32_t kStateSelected            = 0x01;
    static constexpr uint32_t kStateImplicitlySelected  = 0x02;
    static constexpr uint32_t kStateImported            = 0x04;
    static constexpr uint32_t kStateLocked              = 0x08;

    static void AttachToObjects     ( );                            // objects make, copy, read and write theirs through it

    // Owns its shape data: no plain copies (Copy is the tool's copy)
                ObjectEditionData   ( const ObjectEditionData & )   = delete;
    ObjectEditionData &operator=    ( const ObjectEditionData & )   = delete;

    // Name and state
    const String &GetName           ( ) const                       { return sName; }
    void        SetName             ( const String &s )             { sName = s; }
    bool        IsSelected          ( ) const                       { return (iState & kStateSelected) != 0; }
    bool        IsImplicitlySelected( ) const                       { return (iState & kStateImplicitlySelected) != 0; }
    bool        IsImported          ( ) const                       { return (iState & kStateImported) != 0; }
    bool        IsLocked            ( ) const                       { return (iState & kStateLocked) != 0; }
    void        SetSelected         ( bool bSelected, bool bImplicitly );  // false clears both bits
    void        SetImported         ( bool b )                      { SetState(kStateImported, b); }
    void        SetLocked           ( bool b )                      { SetState(kStateLocked, b); }

    // Transform constraints
    bool        AcceptTranslationX  ( ) const                       { return (iConstraints & kAcceptTranslationX) != 0; }
    bool        AcceptTranslationY  ( ) const                       { return (iConstraints & kAcceptTranslationY) != 0; }
    bool        AcceptTranslationZ  ( ) const                       { return (iConstraints & kAcceptTranslationZ) != 0; }
    bool        AcceptRotationX     ( ) const                       { return (iConstraints & kAcceptRotationX) != 0; }
    bool        AcceptRotationY     ( ) const                       { return (iConstraints & kAcceptRotationY) != 0; }
    bool        AcceptRotationZ     ( ) const                       { return (iConstraints & kAcceptRotationZ) != 0; }
    bool        AcceptScaleX        ( ) const                       { return (iConstraints & kAcceptScaleX) != 0; }
    bool        AcceptScaleY        ( ) const                       { return (iConstraints & kAcceptScaleY) != 0; }
    bool        AcceptScaleZ        ( ) const                       { return (iConstraints & kAcceptScaleZ) != 0; }
    bool        ForceUniformScale   ( ) const                       { return (iConstraints & kForceUniformScale) != 0; }
    void        SetAcceptTranslationX( bool b )                     { SetConstraint(kAcceptTranslationX, b); }
    void        SetAcceptTranslationY( bool b )                     { SetConstraint(kAcceptTranslationY, b); }
    void        SetAcceptTranslationZ( bool b )                     { SetConstraint(kAcceptTranslationZ, b); }
    void        SetAcceptRotationX  ( bool b )                      { SetConstraint(kAcceptRotationX, b); }
    void        SetAcceptRotationY  ( bool b )                      { SetConstraint(kAcceptRotationY, b); }
    void        SetAcceptRotationZ  ( bool b )                      { SetConstraint(kAcceptRotationZ, b); }
    void        SetAcceptScaleX     ( bool b )                      { SetConstraint(kAcceptScaleX, b); }
    void        SetAcceptScaleY     ( bool b )                      { SetConstraint(kAcceptScaleY, b); }
    void        SetAcceptScaleZ     ( bool b )                      { SetConstraint(kAcceptScaleZ, b); }
    void        SetForceUniformScale( bool b )                      { SetConstraint(kForceUniformScale, b); }

    // Shape data, copies and block
    ObjectShapeEditionData &GetShapeEditionData( )                  { return oShapeEditionData; }
    const ObjectShapeEditionData &GetShapeEditionData( ) const      { return oShapeEditionData; }
    bool        Copy                ( const ObjectEditionData &o ); // of the state only the lock; true
    bool        Load                ( File &f );                    // false at the first field that is not there
    bool        Save                ( File &f ) const;              // true

protected:
    friend class Memory;
    friend class Object;
    friend class SceneEditionManager;                               // keeps the layer in step with its layers

                ObjectEditionData   ( );
               ~ObjectEditionData   ( )                             { }
    uint16_t    GetLayer            ( ) const                       { return iLayer; }
    void        SetLayer            ( uint16_t i )                  { iLayer = i; }

private:
    void        SetState            ( uint32_t iBit, bool b )       { iState = b ? (iState | iBit) : (iState & ~iBit); }
    void        SetConstraint       ( uint16_t iBit, bool b )       { iConstraints = uint16_t(b ? (iConstraints | iBit) : (iConstraints & ~iBit)); }

    uint16_t                iConstraints    = 0;
    uint16_t                iLayer          = 65535;
    uint32_t                iState          = 0;
    String                  sName;
    ObjectShapeEditionData  oShapeEditionData;
};

}} // namespace Corvane::EngineCore
