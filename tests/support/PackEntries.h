#pragma once
// Every entry of a pack file as its reader gives it: name -> bytes ("<unreadable>" for an entry
// that does not open); empty when the file is no pack.

#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/PakFile.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <map>
#include <string>

namespace VelmoTest {

inline std::map<std::string, std::string> ReadPackEntries( const std::string &sPath )
{
    using namespace Corvane::EngineCore;
    std::map<std::string, std::string> m;
    PakFile oPak;
    String sPak(sPath.c_str());
    if (!oPak.LoadPakFile(sPak, false, nullptr, String("gam"), 0, nullptr, false)) return m;
    oPak.SetUsePakSystem(true);
    for (uint32_t i = 0; i < oPak.GetFileCount(); ++i)
    {
        const String sName = oPak.GetFileNameAt(i);
        Buffer b;
        uint32_t iSize = 0;
        std::string sData = "<unreadable>";
        if (oPak.OpenFile(sName, &b, iSize, 0, 0)) sData.assign(reinterpret_cast<const char *>(b.GetData()), b.GetDataSize());
        m[std::string(sName.GetSafeBuffer(), sName.GetLength())] = sData;
    }
    return m;
}

} // namespace VelmoTest
