/*
 * Builds the bytes of a game file whose lists are empty and writes them into a pack.
 * MakeEmptyGameFile varies only in the network ID; WriteEmptyGamePack stores its result beside a
 * small text file.
 */
#include "support/GamePackFixture.h"
#include "support/ByteWriter.h"
#include "tools/lib/PakWriter.h"

namespace VelmoTest {

std::string MakeEmptyGameFile( uint32_t iNetworkID )
{
    ByteWriter w;
    w.Header("NcX", 17);
    w.U32(iNetworkID).Str("Prod").U8(0);                          // general block
    w.U32(0);                                                       // default user AI models
    w.Str("").Str("");                                              // no main models
    w.U32(0);                                                       // referenced scenes
    w.U32(0);                                                       // additional resources
    w.U32(0);                                                       // object models
    w.BeginSection().U32(0).EndSection();
    w.BeginSection();
    // Written in order as 15 U32 values inside one section; only the place in the array tells them
    // apart.
    const uint32_t aValues[] = { 3, 2, 1, 0, 1, 2, 1, 2, 512, 0, 4, 1, 0, 8, 0x3F000000u };
    for (uint32_t v : aValues) w.U32(v);
    w.EndSection();
    w.BeginSection().U32(0).EndSection();                           // edition data
    w.BeginSection().U32(0).EndSection();                           // native plug-ins
    w.BeginSection().U32(0).EndSection();                           // shaders
    return w.String();
}

bool WriteEmptyGamePack( const std::string &sPath, const std::string &sGame, uint32_t iNetworkID )
{
    Corvane::Tools::PakWriter w;
    // An empty sGame leaves out the game file, and iNetworkID is then unused; "Demo" gives
    // Games/Demo.gam. The text entry is added either way, so the pack has at least one.
    if (!sGame.empty()) w.Add("Games/" + sGame + ".gam", MakeEmptyGameFile(iNetworkID));
    w.Add("Data/readme.txt", "hello");
    return w.Write(sPath, Corvane::Tools::PakWriter::Options());
}

} // namespace VelmoTest
