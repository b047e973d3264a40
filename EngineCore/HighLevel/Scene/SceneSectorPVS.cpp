/*
 * Holds one zeroed block of bits; while there is none, writes are ignored and each query answers
 * visible, so callers need no check for an empty set.
 */
#include "EngineCore/HighLevel/Scene/SceneSectorPVS.h"
#include "EngineCore/LowLevel/Core/Memory.h"

#include <cstring>

namespace Corvane { namespace EngineCore {

bool SceneSectorPVS::Create( uint32_t iSectorCount )
{
    Destroy();
    if (iSectorCount <= 7) return false;
    // Rounds up to whole bytes: 9 sectors take 2 bytes, so bits 9 to 15 exist and read false,
    // while bit 16 reads true.
    const uint32_t n = iSectorCount / 8 + ((iSectorCount % 8) ? 1 : 0);
    if (!Memory::AllocSizedBlock(n, pBits) || pBits == nullptr) return false;
    std::memset(pBits, 0, n);
    iByteCount = n;
    return true;
}

void SceneSectorPVS::Destroy( )
{
    Memory::FreeSizedBlock(pBits);
    pBits = nullptr;
    iByteCount = 0;
}

void SceneSectorPVS::SetSectorVisible( uint32_t iSector, bool b )
{
    if (pBits == nullptr || iSector / 8 >= iByteCount) return;
    const uint8_t iBit = uint8_t(1u << (iSector % 8));
    pBits[iSector / 8] = uint8_t(b ? (pBits[iSector / 8] | iBit) : (pBits[iSector / 8] & ~iBit));
}

bool SceneSectorPVS::IsSectorVisible( uint32_t iSector ) const
{
    if (pBits == nullptr || iSector / 8 >= iByteCount) return true;
    return (pBits[iSector / 8] >> (iSector % 8)) & 1u;
}

}} // namespace Corvane::EngineCore
