#pragma once
// The common base of the ten attribute kinds an object may hold, one per bit of its type mask.
// The object owns its attributes, sets their owner, and forwards its events to them in type order.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/Box.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/ResourceRef.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class File;
class Object;
class ObjectModel;

class ObjectAttributes
{
public:
                ObjectAttributes( )                                 { }
    virtual    ~ObjectAttributes( )                                 { }
                ObjectAttributes( const ObjectAttributes & )        = delete;
    ObjectAttributes &operator= ( const ObjectAttributes & )        = delete;

    Object     *GetObject       ( ) const                           { return pObject; }

    // Virtual operations, in slot order after the destructor
    virtual bool Load           ( File &oFile, uint8_t iRecordVersion ) = 0;   // one section of its own
    virtual bool Save           ( File &oFile ) const = 0;
    virtual bool Copy           ( const Object *pSource );          // from the source object's attribute of this kind
    virtual bool SearchReferencedResources( Resource::Type eType, Array<ResourceRef, 0> &aOut, bool bOnlyModified, bool bSkipModels ) const;
    virtual bool SearchReferencedObjectModels( uint32_t iType, Array<ObjectModel *, 0> &aOut ) const;
    virtual void OnObjectModelChanged   ( )                         { }
    virtual void OnObjectParentChanged  ( )                         { }
    virtual void OnObjectSceneWillChange( )                         { }
    virtual void OnObjectSceneChanged   ( )                         { }
    virtual void OnObjectUpdate         ( )                         { }
    virtual void OnObjectReinit         ( )                         { }
    virtual void OnObjectRunOneFrame    ( float )                   { }
    virtual void OnObjectChanged        ( )                         { }
    virtual void OnObjectActivate       ( )                         { }
    virtual void OnObjectDeactivate     ( )                         { }
    virtual bool ComputeBoundingBox     ( Box &oBox ) const = 0;    // true when the box is meaningful

protected:
    // Kinds whose data is still to come keep an empty section: skipped on reading, written empty.
    static bool SkipSection     ( File &oFile );
    static bool SaveEmptySection( File &oFile );
    // The box around points of the owner's local space taken through its whole transform (the
    // points as they are without an owner)
    static Box  GlobalBoxAroundLocalPoints( const Object *pOwner, const Vector3 *pPoints, uint32_t iCount );
    // One reference to a resource of type eOwn, added when eAsked is that type or any type
    // (0x7FFFFFFF), when it is modified if only modified ones are asked for, and when the list
    // does not hold it yet; true when added
    static bool AddResourceRef  ( const Resource *p, Resource::Type eOwn, Resource::Type eAsked, Array<ResourceRef, 0> &aOut, bool bOnlyModified );

private:
    friend class Object;
    void        SetObject       ( Object *p )                       { pObject = p; OnObjectChanged(); }

    Object     *pObject         = nullptr;
};

}} // namespace Corvane::EngineCore
