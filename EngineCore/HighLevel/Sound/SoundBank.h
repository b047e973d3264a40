#pragma once
// A sound bank (resource type 18): small integer sound identifiers mapped to sounds, each entry
// holding one reference to its sound. An object's sound controller plays the sounds of one bank.

#include "EngineCore/LowLevel/Core/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/Resource.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class SNDSound;

class SoundBank : public Resource
{
public:
    static constexpr uint8_t kFileVersion = 2;

    // Creation (by the resource factory) and references
    static bool     Create              ( SoundBank **ppOut );      // false, logged, when out of memory
    void            Release             ( ) override;               // the last one releases every sound

    // Sounds
    bool            HasSounds           ( ) const                   { return !aSounds.IsEmpty(); }
    uint32_t        GetSoundCount       ( ) const                   { return aSounds.GetCount(); }
    SNDSound       *GetSoundAt          ( uint32_t i )              { return *aSounds.GetAt(i); }   // unchecked
    const SNDSound *GetSoundAt          ( uint32_t i ) const        { return *aSounds.GetAt(i); }
    uint32_t        GetSoundIDAt        ( uint32_t i ) const        { return *aSounds.GetKeyAt(i); }
    SNDSound       *GetSound            ( uint32_t iID );           // null when absent
    const SNDSound *GetSound            ( uint32_t iID ) const;
    uint32_t        GetSoundIDLimit     ( ) const                   { return iSoundIDLimit; }       // largest ID + 1; 0 when empty
    bool            SetSound            ( uint32_t iID, SNDSound *pSound ); // null removes; one reference held
    void            RemoveAllSounds     ( );
    void            RemoveSoundEntryAt  ( uint32_t )                { }     // what it should remove is not settled

    // References and file
    bool            SearchReferencedResources( Type eType, Array<ResourceRef, 0> &aRefs, bool bOnlyModified, bool bSkipModels ) const override;
    bool            Load                ( ) override;
    bool            Reload              ( ) override                { return Load(); }
    bool            Save                ( ) override;

protected:
                    SoundBank           ( );                        // type 18, count 1, savable
                   ~SoundBank           ( ) override;

private:
    friend class Memory;

    void            ComputeSoundIDLimit ( );

    IntegerHashTable<SNDSound *, kMemSoundBank> aSounds;            // by sound ID
    uint32_t        iSoundIDLimit       = 0;
};

}} // namespace Corvane::EngineCore
