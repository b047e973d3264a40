#pragma once
// An animation clip (resource type 9): one motion as a table of channels, one per animated node,
// keyed by the CRC-32 of the node's name, with the frame range its keys cover. Clip files are
// read at every version up to 5; older ones are optimised once, at load, and the player bakes the
// translation, rotation and scale tracks for direct indexing.

#include "EngineCore/HighLevel/Animation/AnimChannel.h"
#include "EngineCore/LowLevel/Core/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class AnimClip : public Resource
{
public:
    static constexpr uint8_t kFileVersion = 5;

    // Creation (by the resource factory) and references
    static bool     Create              ( AnimClip **ppOut );       // false, logged, when out of memory
    void            Release             ( ) override;
    static uint32_t ComputeChannelID    ( const String &sName );    // CRC-32 of the characters

    // Channels
    bool            AddChannel          ( const String &sName );    // under the name's ID
    bool            AddChannel          ( uint32_t iID, const String &sName ); // false when the ID exists
    void            RemoveChannel       ( uint32_t iID )            { aChannels.Remove(iID); }
    void            RemoveChannelAt     ( uint32_t i )              { aChannels.RemoveAt(i); }
    void            RemoveAllChannels   ( )                         { aChannels.RemoveAll(true); }
    bool            HasChannels         ( ) const                   { return !aChannels.IsEmpty(); }
    bool            HasChannel          ( uint32_t iID ) const      { return aChannels.Contains(iID); }
    bool            HasChannel          ( const String &sName ) const { return HasChannel(ComputeChannelID(sName)); }
    AnimChannel    *GetChannel          ( uint32_t iID )            { return aChannels.Get(iID); }
    const AnimChannel *GetChannel       ( uint32_t iID ) const      { return aChannels.Get(iID); }
    AnimChannel    *GetChannelAt        ( uint32_t i )              { return aChannels.GetAt(i); }
    const AnimChannel *GetChannelAt     ( uint32_t i ) const        { return aChannels.GetAt(i); }
    uint32_t        GetChannelIDAt      ( uint32_t i ) const        { return *aChannels.GetKeyAt(i); }
    uint32_t        GetChannelCount     ( ) const                   { return aChannels.GetCount(); }
    bool            GetChannelIndex     ( uint32_t iID, uint32_t &i ) const { return aChannels.GetIndex(iID, i); }
    bool            ChangeChannelNameAt ( uint32_t i, const String &sName ); // moves the channel to the new ID

    // Frame range of the keys
    uint32_t        GetKeyFrameRangeMin ( ) const                   { return iKeyFrameRangeMin; }
    uint32_t        GetKeyFrameRangeMax ( ) const                   { return iKeyFrameRangeMax; }
    bool            ComputeKeyFrameRange( );

    // Whole-clip operations
    bool            Optimize            ( );                        // every track of every channel
    bool            Scale               ( float f );                // the translation tracks
    uint32_t        ComputeSystemMemoryUsed( ) const override;      // 28 + key bytes

    // File
    bool            Load                ( ) override;
    bool            Reload              ( ) override                { return Load(); }
    bool            Save                ( ) override;

protected:
                    AnimClip            ( );                        // type 9, count 1, savable
                   ~AnimClip            ( ) override;

private:
    friend class Memory;

    void            ComputeBakedVersion ( );
    void            DestroyBakedVersion ( );

    IntegerHashTable<AnimChannel, kMemAnimation> aChannels;         // by channel ID
    uint32_t        iKeyFrameRangeMin   = 0;
    uint32_t        iKeyFrameRangeMax   = 0;
};

}} // namespace Corvane::EngineCore
