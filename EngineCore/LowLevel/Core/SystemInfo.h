#pragma once
// What the client asks the system about the machine and the user: processors, memory, system name
// and display mode (logged at start and shown on the options screen), the per-user folders of the
// player, file names made of checksums, the per-pack folder name, the proxy setting, and the
// registry services that this platform does not have. A value that cannot be found reads "N/A".
// The download cache and the network side ask it too, so it stands in the core.

#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>

namespace Corvane { namespace ClientCore {

using EngineCore::String;

// Machine
uint32_t    GetProcessorCount           ( );
String      GetProcessorName            ( uint32_t iProcessor );
String      GetProcessorSpeed           ( uint32_t iProcessor );                // "%i MHz"
String      GetPhysicalMemorySize       ( );                                    // "%ldMB", rounded up
String      GetOSName                   ( );                                    // "Linux" and the kernel release
String      GetDisplayModeDescription   ( );                                    // "%i x %i, %i bits %dhtz"
String      FormatDisplayModeDescription( int iWidth, int iHeight, int iBitsPerPixel, int iFrequency );

// Per-user folders, each ending with "/"
String      GetUserPlayerFolder         ( );                                    // <local data>/Quarryfen/Player/
String      GetUserAppDataFolder        ( );                                    // <local data>/Quarryfen/
String      GetUserLocalDataBase        ( );                                    // <local data>, else <config>, else "."
String      GetUserConfigBase           ( );                                    // <config>, else "."

// File names and the per-pack folder
String      BuildCrcFileName            ( const char *pText );                  // "%.8x%.8x1" of the two halves
void        SetPackFolderName           ( const char *pText );                  // kept until replaced; empty frees it
String      GetPackFolderName           ( );

// Proxy: true when the system names one; host and port are untouched otherwise
bool        ReadSystemProxySettings     ( String &sHost, int32_t &iPort );
bool        ParseProxyServerText        ( const char *pText, String &sHost, int32_t &iPort );  // always true
bool        NormalizeProxyVariable      ( const char *pValue, String &sOut );   // "scheme://user@host:port/" -> "host:port"
int32_t     ParseDecimalInteger         ( const char *p );                      // leading blanks, sign, decimal digits; saturates at 32 bits

// Registry: no counterpart here; every call reports failure and changes nothing
constexpr int32_t kRegistryUnavailable  = 120;                                  // status of a call the system cannot make
int32_t     WriteStickyKeysFlags        ( );
int32_t     ReadUserRegistryDword       ( const char *pKeyPath, const char *pValueName, uint32_t &iOut );
int32_t     WriteRegistryString         ( uint32_t iRootKey, const char *pKeyPath, const char *pValueName, const char *pText );

}} // namespace Corvane::ClientCore
