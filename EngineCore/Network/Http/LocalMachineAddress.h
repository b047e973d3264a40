#pragma once
// The address this machine announces to relay peers: the last private IPv4 address (10/8,
// 172.16/12, 192.168/16) among the interface addresses, else the host name. Where the addresses
// come from is replaceable, so that tests never probe the real network.

#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>

namespace Corvane { namespace ClientCore {

using EngineCore::String;

// Fills the host name and up to iCapacity IPv4 addresses (network order); the count, or -1 when
// the host name cannot be read
typedef int32_t (*LocalAddressProvider)( String &sHostName, uint32_t *pAddresses, uint32_t iCapacity );

String      GetLocalMachineAddress      ( );                                  // empty when the provider fails
uint32_t    GetLocalAddress             ( );                                  // the first address not 255.255.255.255 (network order), else all ones
void        SetLocalAddressProvider     ( LocalAddressProvider p );           // null restores the system's
String      ChooseLocalMachineAddress   ( const String &sHostName, const uint32_t *pAddresses, uint32_t iCount );

}} // namespace Corvane::ClientCore
