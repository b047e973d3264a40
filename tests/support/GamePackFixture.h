#pragma once
// A small game pack for client and player tests: a version 17 game file with empty content (no
// scene, no AI) under "Games/<name>.gam" and one data file.

#include <cstdint>
#include <string>

namespace VelmoTest {

std::string MakeEmptyGameFile   ( uint32_t iNetworkID );
bool        WriteEmptyGamePack  ( const std::string &sPath, const std::string &sGame, uint32_t iNetworkID );

} // namespace VelmoTest
