#pragma once
// The potentially-visible set of one sector: one bit per sector of the tree (bit j of byte j / 8,
// least significant first) telling whether sector j may be seen from it. An empty set sees all.

#include "EngineCore/LowLevel/Core/Relocatable.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class SceneSectorPVS
{
public:
                SceneSectorPVS  ( )                                 { }
               ~SceneSectorPVS  ( )                                 { Destroy(); }
                SceneSectorPVS  ( const SceneSectorPVS & )          = delete;
    SceneSectorPVS &operator=   ( const SceneSectorPVS & )          = delete;

    bool        Create          ( uint32_t iSectorCount );          // zeroed; false (empty) for 7 sectors or less
    void        Destroy         ( );
    bool        IsEmpty         ( ) const                           { return pBits == nullptr; }
    void        SetSectorVisible( uint32_t iSector, bool b );       // nothing on an empty set or past its bits
    bool        IsSectorVisible ( uint32_t iSector ) const;         // true on an empty set or past its bits

    // The bytes as stored in the scene file
    uint32_t    GetByteCount    ( ) const                           { return iByteCount; }
    uint8_t    *GetBytes        ( )                                 { return pBits; }
    const uint8_t *GetBytes     ( ) const                           { return pBits; }

private:
    uint8_t    *pBits           = nullptr;                          // owned
    uint32_t    iByteCount      = 0;
};

}} // namespace Corvane::EngineCore

VELMO_RELOCATABLE(Corvane::EngineCore::SceneSectorPVS);
