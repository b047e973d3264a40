#pragma once
// A program back-end for tests: installed for one driver byte while it lives, it records every call
// ("CreateGenericVertexProgram 0000000000000005") and creates programs as a real back-end stores
// them: a fresh device identifier per program, the program length counted in the device memory
// counters on OpenGL, a byte code copy on Direct3D. Identifiers put in the fail sets fail, storing
// the failed marker or nothing as told. Linked pairs are made from the cached programs only.
//
//   CountingProgramBackEnd b(GFXDevice::kDriverDirect3D11);
//   b.oFailFragment.insert(0x41);
//   d.SetupSpecialLinkedProgram(5, 0x41);    // false; b.Count("CreateSpecialFragmentProgram") == 1

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

#include <set>
#include <string>
#include <vector>

class CountingProgramBackEnd
{
public:
    using GFXDevice = Corvane::EngineCore::GFXDevice;
    enum FailMode { kStoreFailedMarker, kStoreNothing };

    explicit    CountingProgramBackEnd  ( GFXDevice::Driver e );
               ~CountingProgramBackEnd  ( );

    int         Count                   ( const std::string &sPrefix ) const;   // calls whose text starts so
    void        Clear                   ( )                                 { aCalls.clear(); }

    std::vector<std::string>    aCalls;
    std::set<uint64_t>          oFailVertex, oFailFragment;
    bool                        bFailLinked         = false;
    FailMode                    eFailMode           = kStoreFailedMarker;
    uint16_t                    iProgramLength      = 100;
    std::vector<std::vector<uint8_t>> aCodeSeen;    // code handed to the creators, in call order
    uintptr_t                   iNextDeviceID       = 1000;

private:
    GFXDevice::Driver                   eDriver;
    const GFXDevice::ProgramBackEnd    *pPrevious;
    GFXDevice::ProgramBackEnd           oTable;
};
