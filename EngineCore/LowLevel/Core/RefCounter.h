#pragma once
// Base of every shared engine object (resources, games, scenes, HUD trees ...): a reference count
// that starts at 1 for the creator. Each class implements Release, which destroys the object
// when the last reference goes. Counts are plain: one thread at a time uses an object.

#include <cstdint>

namespace Corvane { namespace EngineCore {

class RefCounter
{
public:
    // References
    virtual void    Release         ( )                             = 0;    // slot 0: count - 1, destroy at 0
    void            AddRef          ( )                             { ++iRefCount; }
    uint32_t        GetRefCount     ( ) const                       { return iRefCount; }

protected:
                    RefCounter      ( )                             { }
                    RefCounter      ( const RefCounter &o )         : iRefCount(o.iRefCount) { }
    RefCounter     &operator=       ( const RefCounter &o )         { iRefCount = o.iRefCount; return *this; }
    virtual        ~RefCounter      ( )                             { }     // slot 1

    // The usual Release: count - 1; when it was 1, destroy the object (true then)
    bool            DropReference   ( )                             { return --iRefCount == 0; }

    uint32_t        iRefCount       = 1;
};

}} // namespace Corvane::EngineCore
