#pragma once
// An animation bank (resource type 10): clips addressed by 32-bit identifiers, each entry holding
// one reference to its clip. An object's animation controller plays clips of one bank.

#include "EngineCore/LowLevel/Core/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/Resource.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class AnimClip;

class AnimBank : public Resource
{
public:
    static constexpr uint8_t kFileVersion = 2;

    // Creation (by the resource factory) and references
    static bool     Create              ( AnimBank **ppOut );       // false, logged, when out of memory
    void            Release             ( ) override;               // the last one releases every clip

    // Clips
    bool            SetClip             ( uint32_t iID, AnimClip *pClip ); // null removes; one reference held
    void            RemoveAllClips      ( );
    bool            HasClips            ( ) const                   { return !aClips.IsEmpty(); }
    uint32_t        GetClipCount        ( ) const                   { return aClips.GetCount(); }
    bool            HasClip             ( const AnimClip *pClip ) const;
    AnimClip       *GetClipAt           ( uint32_t i )              { return *aClips.GetAt(i); }
    const AnimClip *GetClipAt           ( uint32_t i ) const        { return *aClips.GetAt(i); }
    uint32_t        GetClipIDAt         ( uint32_t i ) const        { return *aClips.GetKeyAt(i); }
    AnimClip       *GetClip             ( uint32_t iID );           // null when absent
    const AnimClip *GetClip             ( uint32_t iID ) const;
    uint32_t        GetClipID           ( const AnimClip *pClip ) const; // 0 when not in the bank

    // References and file
    bool            SearchReferencedResources( Type eType, Array<ResourceRef, 0> &aRefs, bool bOnlyModified, bool bUnused ) const override;
    bool            Load                ( ) override;
    bool            Reload              ( ) override                { return Load(); }
    bool            Save                ( ) override;

protected:
                    AnimBank            ( );                        // type 10, count 1, savable
                   ~AnimBank            ( ) override;

private:
    friend class Memory;

    IntegerHashTable<AnimClip *, kMemAnimation> aClips;             // by clip ID
};

}} // namespace Corvane::EngineCore
