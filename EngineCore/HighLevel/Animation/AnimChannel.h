#pragma once
// The motion of one animated node: at most one track per kind, kept by kind in a sorted table,
// with a bit mask of the kinds present and direct references to the translation, rotation and
// scale tracks. In the player a baked copy of those three tracks (one key per frame) may stand
// beside the keyed ones. Track pointers stay valid only until the channel's tracks change.

#include "EngineCore/HighLevel/Animation/AnimTrack.h"
#include "EngineCore/LowLevel/Core/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/Relocatable.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class File;

class AnimChannel
{
public:
    // Frames spanned at most by a baked track: a wider range keeps its keyed track only
    static constexpr uint32_t kMaxBakedFrameRange = 100000;

    // Lifetime and copies
                AnimChannel         ( );
                AnimChannel         ( const AnimChannel &o )        : AnimChannel() { Copy(o); }
    AnimChannel &operator=          ( const AnimChannel &o )        { Copy(o); return *this; }
    void        Copy                ( const AnimChannel &o );       // masks, both tables and the name

    // Tracks
    bool        AddTrack            ( AnimTrack::Type e );          // empty track; false when present
    void        RemoveTrack         ( AnimTrack::Type e );          // with its baked track
    void        RemoveTrackAt       ( uint32_t i );
    void        RemoveAllTracks     ( );
    bool        HasTracks           ( ) const                       { return iTrackMask != 0; }
    bool        HasTrack            ( AnimTrack::Type e ) const     { return e < AnimTrack::kTypeCount && (iTrackMask & (1u << e)) != 0; }
    uint32_t    GetTracksCount      ( ) const                       { return aTracks.GetCount(); }
    AnimTrack  *GetTrackAt          ( uint32_t i )                  { return aTracks.GetAt(i); }
    const AnimTrack *GetTrackAt     ( uint32_t i ) const            { return aTracks.GetAt(i); }
    AnimTrack::Type GetTrackTypeAt  ( uint32_t i ) const            { return AnimTrack::Type(*aTracks.GetKeyAt(i)); }
    bool        GetTrackIndex       ( AnimTrack::Type e, uint32_t &i ) const;
    AnimTrack  *GetTrack            ( AnimTrack::Type e );          // null when absent
    const AnimTrack *GetTrack       ( AnimTrack::Type e, bool bBaked ) const; // baked one first when asked
    uint16_t    GetTrackMask        ( ) const                       { return iTrackMask; }
    uint16_t    GetBakedTrackMask   ( ) const                       { return iBakedTrackMask; }

    // Whole-channel operations
    bool        Optimize            ( );                            // every track
    bool        Scale               ( float f );                    // the translation track only
    uint32_t    ComputeSystemMemoryUsed( ) const;                   // key bytes of the tracks
    const String &GetName           ( ) const                       { return sName; }

private:
    friend class AnimClip;

    void        SetName             ( const String &s )             { sName = s; }
    bool        Load                ( File &oFile, uint8_t iVersion );
    bool        Save                ( File &oFile ) const;
    void        ComputeBakedVersion ( );
    void        DestroyBakedVersion ( );
    void        RefreshQuickReferences( );                          // after every change of a table

    uint16_t    iTrackMask          = 0;
    uint16_t    iBakedTrackMask     = 0;
    IntegerHashTable<AnimTrack, kMemAnimation> aTracks;
    IntegerHashTable<AnimTrack, kMemAnimation> aBakedTracks;
    AnimTrack  *aQuickTracks        [3]                             = { };  // types 1 to 3 in aTracks
    AnimTrack  *aQuickBakedTracks   [3]                             = { };  // types 1 to 3 in aBakedTracks
    String      sName;
};

}} // namespace Corvane::EngineCore

VELMO_RELOCATABLE(Corvane::EngineCore::AnimChannel);
