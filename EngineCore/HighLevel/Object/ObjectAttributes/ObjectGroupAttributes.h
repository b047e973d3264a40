#pragma once
// The attributes of a group: its ordered sub-objects, the only way an object gets children. Each
// sub-object's parent link holds one reference on it; the list itself holds plain pointers.

#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectAttributes.h"

namespace Corvane { namespace EngineCore {

class ObjectGroupAttributes : public ObjectAttributes
{
public:
    static constexpr uint32_t kAppend   = 0xFFFFFFFFu;
    static constexpr uint32_t kNotFound = 0xFFFFFFFFu;

               ~ObjectGroupAttributes( ) override;                  // RemoveAllSubObjects(true)

    // Sub-objects
    uint32_t    GetSubObjectCount( ) const                          { return aSubObjects.GetCount(); }
    Object     *GetSubObjectAt  ( uint32_t i ) const                { return aSubObjects[i]; }   // unchecked
    uint32_t    FindSubObjectIndex( const Object *p ) const;        // kNotFound when absent
    bool        AddSubObject    ( Object *p, bool bKeepGlobal, uint32_t iIndex = kAppend );  // false for a cycle
    bool        RemoveSubObject ( Object *p, bool bKeepGlobal );    // false when absent
    bool        RemoveSubObjectAt( uint32_t i, bool bKeepGlobal );  // false past the count
    void        RemoveAllSubObjects( bool bKeepGlobal );
    void        SwapSubObjects  ( uint32_t a, uint32_t b );         // nothing unless both differ and are in range
    void        SetAllSubObjectsVisible( bool b );

    // Virtual operations
    bool        Load            ( File &oFile, uint8_t iRecordVersion ) override;
    bool        Save            ( File &oFile ) const override;
    bool        Copy            ( const Object *pSource ) override;
    bool        SearchReferencedResources( Resource::Type eType, Array<ResourceRef, 0> &aOut, bool bOnlyModified, bool bSkipModels ) const override;
    bool        SearchReferencedObjectModels( uint32_t iType, Array<ObjectModel *, 0> &aOut ) const override;
    void        OnObjectUpdate  ( ) override                        { }
    bool        ComputeBoundingBox( Box &oBox ) const override;    // the sub-objects' boxes merged; false without any

private:
    void        Unlink          ( Object *p, bool bKeepGlobal );    // drops p's parent link and its reference
    void        InvalidateOwnerBoundingVolumes( );

    Array<Object *, 0> aSubObjects;
};

}} // namespace Corvane::EngineCore
