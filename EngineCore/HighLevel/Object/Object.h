#pragma once
// One thing in a scene. What it is, is a mask of attribute types; it is counted by reference,
// allocated only by the ObjectFactory and handed back to it when the last reference goes.

#include "EngineCore/HighLevel/Object/ObjectKeyTable.h"
#include "EngineCore/HighLevel/Object/Transform.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class AIController;
class Game;
class ObjectFactory;
class ObjectModel;
class ObjectModelFactory;
class Scene;

class Object : private ObjectKeyHolder
{
public:
    // Attribute type mask
    enum Type : uint32_t
    {
        kTypeDummy      = 0x0,
        kTypeCamera     = 0x1,
        kTypeGroup      = 0x2,
        kTypeLight      = 0x4,
        kTypeSfx        = 0x8,
        kTypeShape      = 0x10,
        kTypeSensor     = 0x20,
        kTypeOccluder   = 0x40,
        kTypeCollider   = 0x80,
        kTypeReflector  = 0x100,
        kTypeProjector  = 0x200,
        kTypeAny        = 0x7FFFFFFF,
    };

    // Status flags (saved with the object)
    static constexpr uint32_t kStatusTemporary                  = 0x4;
    static constexpr uint32_t kStatusHasParent                  = 0x20;
    static constexpr uint32_t kStatusHasAIController            = 0x40;
    static constexpr uint32_t kStatusCustomAIEventsWhenInactive = 0x8000;

    // State bits (not saved)
    static constexpr uint32_t kStateActive                      = 0x1;
    static constexpr uint32_t kStateToBeDeleted                 = 0x2;

    static constexpr uint32_t kRuntimeIDFlag                    = 0x80000000u;

                Object          ( )                                 { }
               ~Object          ( );                                // drops the model link; its key no longer resolves
                Object          ( const Object & )                  = default;  // fields as they are, no references; a key of its own
    Object     &operator=       ( const Object & )                  = default;

    // References
    void        AddRef          ( )                                 { ++iRefCount; }
    void        Release         ( );                                // at 0 back to the factory
    uint32_t    GetRefCount     ( ) const                           { return iRefCount; }
    static ObjectFactory *GetFactory( );

    // Identity and type
    using ObjectKeyHolder::GetKey;                                  // process-unique while alive, never 0
    using ObjectKeyHolder::GetCreationSerial;                       // process-wide creation order
    static Object *FindByKey    ( uint32_t iKey );                  // the live object with that key, else null
    uint32_t    GetID           ( ) const                           { return iID; }
    bool        IsRuntime       ( ) const                           { return (iID & kRuntimeIDFlag) != 0; }
    uint32_t    GetType         ( ) const                           { return iType; }
    bool        IsKindOf        ( uint32_t iMask ) const;           // 0x7FFFFFFF: any; 0: dummies only

    // State and status
    bool        IsActive        ( ) const                           { return (iState & kStateActive) != 0; }
    void        SetActive       ( bool b )                          { SetBit(iState, kStateActive, b); }
    bool        IsToBeDeleted   ( ) const                           { return (iState & kStateToBeDeleted) != 0; }
    void        SetToBeDeleted  ( bool b );                         // runtime objects only
    uint32_t    GetStatusFlags  ( ) const                           { return iStatusFlags; }
    bool        IsTemporary     ( ) const                           { return (iStatusFlags & kStatusTemporary) != 0 || IsRuntime(); }
    void        SetTemporary    ( bool b )                          { SetBit(iStatusFlags, kStatusTemporary, b); }
    bool        HasAIController ( ) const                           { return (iStatusFlags & kStatusHasAIController) != 0; }
    bool        CanHandleCustomAIEventsWhenInactive( ) const        { return (iStatusFlags & kStatusCustomAIEventsWhenInactive) != 0; }
    void        SetCanHandleCustomAIEventsWhenInactive( bool b )    { SetBit(iStatusFlags, kStatusCustomAIEventsWhenInactive, b); }

    // Controllers: each present exactly when its status flag is set
    AIController *GetAIController( ) const                          { return oAIController.p; }
    bool        CreateAIController( );                              // false, flag clear, when it cannot be made
    void        DestroyAIController( );

    // Links
    bool        HasParent       ( ) const                           { return (iStatusFlags & kStatusHasParent) != 0; }
    Object     *GetParent       ( ) const                           { return HasParent() ? pParent : nullptr; }
    Scene      *GetScene        ( ) const                           { return pScene; }
    ObjectModel *GetModel       ( ) const                           { return pModel; }
    bool        HasModel        ( ) const                           { return pModel != nullptr; }
    Transform  &GetTransform    ( )                                 { return oTransform; }
    const Transform &GetTransform( ) const                          { return oTransform; }

protected:
    friend class Game;
    friend class ObjectFactory;
    friend class ObjectModel;
    friend class ObjectModelFactory;
    friend class Scene;

    void        SetID           ( uint32_t i )                      { iID = i; }
    void        SetParent       ( Object *pNewParent );             // a parent link holds one reference on the child
    void        SetScene        ( Scene *pNewScene );               // a scene link holds one reference
    void        SetModelLink    ( ObjectModel *p )                  { pModel = p; }  // a model's own template: no reference

private:
    static void SetBit          ( uint32_t &iField, uint32_t iBit, bool b ) { iField = b ? (iField | iBit) : (iField & ~iBit); }

    uint32_t    iType           = kTypeDummy;
    uint32_t    iStatusFlags    = 0;
    uint32_t    iState          = kStateActive;
    uint32_t    iRefCount       = 1;
    uint32_t    iID             = 0;
    ObjectModel *pModel         = nullptr;                          // counted unless this is the model's template
    Object     *pParent         = nullptr;                          // meaningful only with kStatusHasParent
    Scene      *pScene          = nullptr;
    Transform   oTransform;
    // An owned controller; a copy of the object starts without one (copies make their own)
    struct OwnedAIController
    {
        AIController *p = nullptr;
        OwnedAIController( ) { }
        OwnedAIController( const OwnedAIController & ) { }
        OwnedAIController &operator=( const OwnedAIController & ) { return *this; }
    } oAIController;
};

}} // namespace Corvane::EngineCore
