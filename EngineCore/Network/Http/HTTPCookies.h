#pragma once
// Cookie texts and redirect targets of the HTTP connection manager. A cookie text is a list of
// "name=value;" pairs separated by one blank ("a=1; b=2;"), as the Cookie header sends it. Which
// hosts share cookies is decided by registrable domain (the public suffix list): hosts under one
// registered name do, unrelated hosts under one public suffix and address literals never do.

#include "EngineCore/LowLevel/Core/String.h"

namespace Corvane { namespace ClientCore {

using EngineCore::String;

class HTTPCookies
{
public:
    static constexpr uint32_t kMaxCookieText = 16384;          // a merged text stops growing here

    // Pairs of sCookies ("n=v; " each, as collected from Set-Cookie lines) replace the pairs of
    // sSession with the same exact name and are added at its end. Attribute names (Path, Domain,
    // Expires, ...), pieces without "=" and pieces holding control bytes are not cookies and are dropped.
    static void     Merge               ( String &sSession, const String &sCookies );

    // The host of a host text or URL, in lower case, without user, port or path
    static String   GetHostOf           ( const String &sHostOrURL );
    static bool     IsAddressLiteral    ( const String &sHost );
    // The registered name under the public suffix ("www.example.co.uk" -> "example.co.uk"); empty
    // for an address literal, a public suffix itself or an unknown text
    static String   GetRegistrableDomain( const String &sHost );
    static bool     ShareRegistrableDomain( const String &sHostA, const String &sHostB );

    // The Location of a redirect response head (the status line never counts); false when absent
    static bool     FindLocation        ( const String &sHeaders, String &sLocation );
    // An absolute http or https URL for a Location met on sBase: absolute as given, "//host..."
    // with the base's scheme, "/path" on the base's scheme, host and port, anything else in the
    // base's folder. False for another scheme, an empty Location or a base that is not http or https.
    static bool     ResolveLocation     ( const String &sBase, const String &sLocation, String &sOut );
};

}} // namespace Corvane::ClientCore
