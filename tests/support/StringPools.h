#pragma once
// The string manager makes one pool per block class at the first request of that class and keeps
// it for the life of the process. A test that counts the allocations around its work makes them
// first: it then counts the same whether it runs alone or after other tests of its program.
//
//   VelmoTest::MakeStringPools();
//   const uint32_t iCount = Memory::GetAllocCount();

#include "EngineCore/LowLevel/Core/StringManager.h"

#include <cstdint>

namespace VelmoTest {

inline void MakeStringPools( )
{
    Corvane::EngineCore::StringManager &m = *Corvane::EngineCore::StringManager::GetInstance();
    for (uint32_t n : { 16u, 32u, 64u, 128u, 256u })
    {
        char *p = m.GetBuffer(n);
        m.ReleaseBuffer(n, p);
    }
}

} // namespace VelmoTest
