#pragma once
// The single owner of the loaded object models: finds them by name, creates and dumps them. The
// list holds no references: a model leaves it when its last reference goes.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class ObjectModel;

class ObjectModelFactory
{
public:
                ObjectModelFactory( );                              // root directory "Models/"
               ~ObjectModelFactory( );                              // the models are not released
                ObjectModelFactory( const ObjectModelFactory & )    = delete;
    ObjectModelFactory &operator=( const ObjectModelFactory & )     = delete;

    // Models; each result carries one reference for the caller
    ObjectModel *GetObjectModel ( const String &sName );            // loaded, else loaded now; null with a warning
    ObjectModel *CreateObjectModel( uint32_t iObjectType );         // empty name, ready, with a default object
    ObjectModel *CloneObjectModel( const ObjectModel *pSource );    // same name, a copy of its default object
    bool        IsObjectModelLoaded( const String &sName ) const    { return SearchObjectModel(sName) != nullptr; }
    uint32_t    GetLoadedObjectModelCount( ) const                  { return aModels.GetCount(); }

    // Root directory of the model files
    const String &GetRootDirectory( ) const                         { return sRootDirectory; }
    void        SetRootDirectory( const String &s )                 { sRootDirectory = s; }

    void        DumpContent     ( ) const;                          // the list, category 0

protected:
    friend class ObjectModel;

    ObjectModel *SearchObjectModel( const String &sName ) const;    // no reference taken
    ObjectModel *LoadObjectModel( const String &sName );            // null when the file cannot be opened
    bool        AddObjectModel  ( ObjectModel *p )                  { return aModels.Add(p) != Array<ObjectModel *, 0>::kInvalidIndex; }
    bool        RemoveObjectModel( ObjectModel *p )                 { return aModels.Remove(p); }

private:
    Array<ObjectModel *, 0> aModels;                                // creation order
    String      sRootDirectory;
};

}} // namespace Corvane::EngineCore
