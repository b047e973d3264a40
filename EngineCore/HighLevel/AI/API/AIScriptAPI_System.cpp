#include "EngineCore/HighLevel/AI/API/AIScriptAPI_System.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIPaths.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/ConstString.h"
#include "EngineCore/LowLevel/Core/FileConfinement.h"
#include "EngineCore/LowLevel/Core/FileUtils.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/SystemUtils.h"
#include "EngineCore/LowLevel/Core/URLEscape.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Location/LocationManager.h"
#include "EngineCore/Vlmx/AIFunction.h"
#include "EngineCore/Vlmx/AIVariable.h"
#include "Platform/DisplayPlatform.h"

#include "EngineCore/HighLevel/AI/Native/NativeCallbackOf.h"
#include <lua.hpp>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Corvane { namespace EngineCore {

namespace {

LocationManager *Location( )
{
    const Kernel *k = Kernel::GetInstance();
    return k ? k->GetLocationManager() : nullptr;
}

bool LocalTime( SystemUtils::LocalTime &o )
{
    if (SystemUtils::GetLocalTime(o)) return true;
    std::memset(&o, 0, sizeof o);
    return false;
}

void WithSlashes( String &s )
{
    for (uint32_t i = 0; i < s.GetLength(); ++i) if (s.GetAt(i) == '\\') s.SetAt(i, '/');
}

// Case-insensitive (ASCII), then bytewise: a stable order whatever the directory gives
bool NameBefore( const String &a, const String &b )
{
    const char *p = a.GetSafeBuffer(), *q = b.GetSafeBuffer();
    for (uint32_t i = 0;; ++i)
    {
        const uint8_t x = uint8_t(p[i]), y = uint8_t(q[i]);
        const uint8_t lx = (x >= 'A' && x <= 'Z') ? uint8_t(x | 0x20) : x, ly = (y >= 'A' && y <= 'Z') ? uint8_t(y | 0x20) : y;
        if (lx != ly) return lx < ly;
        if (x == 0) break;
    }
    return std::strcmp(p, q) < 0;
}

} // namespace

// Operating system, device and screen ------------------------------------------------------------

bool AIScriptAPI_System::GetOSVersion( uint32_t &iMajor, uint32_t &iMinor, uint32_t &iBugfix )
{
    iMajor = iMinor = iBugfix = 0;
    return SystemUtils::GetVersion(iMajor, iMinor, iBugfix);
}

bool AIScriptAPI_System::GetOSVersionString( String &sOut )
{
    String sRelease;
    const char *pName = SystemUtils::GetVersionString();
    if (pName == nullptr || !SystemUtils::GetVersionRelease(sRelease)) return false;
    sOut = pName;
    sOut += " ";
    sOut += sRelease;
    return true;
}

uint32_t AIScriptAPI_System::GetOSLanguage( )                   { return uint32_t(SystemUtils::GetLanguage()); }

GFXDevice *AIScriptAPI_System::GetDevice( )
{
    const Kernel *k = Kernel::GetInstance();
    return k ? k->pGFXDevice : nullptr;
}

const char *AIScriptAPI_System::GetGPUModelDescription( )
{
    const GFXDevice *d = GetDevice();
    return (d && d->IsInitialized()) ? d->GetCaps()->aDeviceName : "";
}

const char *AIScriptAPI_System::GetGPUDriverDescription( )
{
    const GFXDevice *d = GetDevice();
    return (d && d->IsInitialized()) ? d->GetCaps()->aDriverVersion : "";
}

bool AIScriptAPI_System::GetGPUCapability( const GFXDevice *p, uint32_t iCapability )
{
    if (p == nullptr) return false;
    const GFXDevice::Caps &c = *p->GetCaps();
    // The Direct3D 11 texture flag: that back-end's cube maps
    const bool bD3D11Textures = p->GetDriver() == GFXDevice::kDriverDirect3D11 && c.bCubeMapTextures;
    const bool bScreenEffects = c.bFramebufferObjects && c.bFragmentPrograms && (c.bRectangleTextures || bD3D11Textures);
    switch (iCapability)
    {
        case 0:  return c.bHardwareRendering;
        case 1:  return c.bVertexPrograms;
        case 2:  return c.bFragmentPrograms;
        case 3: case 4: case 6: case 8: case 10: case 12: case 15: case 17: case 19:
                 return bScreenEffects;
        case 5:  return c.bFramebufferObjects && c.bShadowComparison;
        case 7: case 11: case 13:
                 return bScreenEffects && c.bDepthTextures && c.bDepthEffects && !p->UseMultiSampling();
        case 9:  return c.bOcclusionQueries;
        case 14: return p->GetDriver() == GFXDevice::kDriverOpenGL && c.bFragmentPrograms && c.bRectangleTextures;
        case 16: return c.bAnisotropicFiltering;
        case 18: return c.bDrawBuffers && bScreenEffects;
        case 20: return bScreenEffects && c.bVolumeTextures;
        default: return false;
    }
}

const char *AIScriptAPI_System::GetDeviceUniqueIdentifier( )    { const char *p = SystemUtils::GetDeviceUniqueIdentifier(); return (p && *p) ? p : nullptr; }
const char *AIScriptAPI_System::GetDeviceModel( )               { const char *p = SystemUtils::GetDeviceModel(); return (p && *p) ? p : nullptr; }
const char *AIScriptAPI_System::GetDeviceName( )                { const char *p = SystemUtils::GetDeviceName(); return (p && *p) ? p : nullptr; }

uint32_t AIScriptAPI_System::GetSupportedScreenResolutionCount( )
{
    const GFXDevice *d = GetDevice();
    return d ? d->GetSupportedDisplayModeCount() : 0u;
}

bool AIScriptAPI_System::GetSupportedScreenResolutionAt( uint32_t i, uint16_t &iWidth, uint16_t &iHeight )
{
    const GFXDevice *d = GetDevice();
    if (d == nullptr || i >= d->GetSupportedDisplayModeCount()) return false;
    const GFXDevice::DisplayMode m = d->GetSupportedDisplayModeAt(i);
    iWidth = m.iWidth;
    iHeight = m.iHeight;
    return true;
}

bool AIScriptAPI_System::GetCurrentScreenResolution( uint16_t &iWidth, uint16_t &iHeight )
{
    Display::Mode m;
    DisplayPlatform *d = DisplayPlatform::GetInstance();
    if (d == nullptr || !d->GetMode(Display::kCurrentSettings, m)) return false;
    iWidth = m.iWidth;
    iHeight = m.iHeight;
    return true;
}

float AIScriptAPI_System::GetCurrentScreenPixelAspectRatio( )
{
    const GFXDevice *d = GetDevice();
    return d ? d->GetDisplayHorizontalStretchFactor() : 1.0f;
}

// Client and host ------------------------------------------------------------------------------

uint32_t AIScriptAPI_System::GetClientType( )
{
    const Kernel *k = Kernel::GetInstance();
    if (k == nullptr) return 0;
    if (k->GetMode() == Kernel::kModeAuthoring) return 2;
    return (k->GetMode() == Kernel::kModeClient && k->GetClientType() == Kernel::kClientTypeEmbedded) ? 1u : 0u;
}

const String *AIScriptAPI_System::GetClientConfigString( const String &sName )
{
    const Kernel *k = Kernel::GetInstance();
    return k ? k->GetClientOption(sName) : nullptr;
}

int AIScriptAPI_System::CallClientFunction( const String &sName, uint32_t iArguments, const VLMX::AIVariable *aArguments, VLMX::AIVariable *aResults )
{
    const Kernel *k = Kernel::GetInstance();
    const VLMX::AIFunction *f = k ? k->GetClientFunction(sName) : nullptr;
    if (f == nullptr || f->pCallback == nullptr) return -1;
    if (iArguments > kMaxClientValues) iArguments = kMaxClientValues;
    const int r = f->pCallback(int(iArguments), aArguments, aResults);
    return r < 0 ? 0 : (r > int(kMaxClientValues) ? int(kMaxClientValues) : r);
}

// The target is for the host's opener to judge; the URL is only screened here
bool AIScriptAPI_System::OpenURL( const String &sURL, const String &sTarget )
{
    if (!ScriptAPIPaths::CheckOpenURL(sURL)) return false;
    Kernel::GetInstance()->OpenURL(sURL, sTarget);
    return true;
}

// A web pack address as it is installed and asked about: the bytes that a request line cannot hold
// escaped as every request escapes its path, so that "http://h/My Game.zvk" is the entry and the
// request of "http://h/My%20Game.zvk"; an address escaped already stays as it is
String AIScriptAPI_System::GetPackAddress( const String &sPackURI )
{
    return ScriptAPIPaths::IsWebURI(sPackURI) ? URLEscape::Escaped(sPackURI) : sPackURI;
}

// A refused pack says why once, at its install: the local check names a name outside the allowed
// folders itself
bool AIScriptAPI_System::Install( const String &sPackURI )
{
    const String sURI = GetPackAddress(sPackURI);
    if (!ScriptAPIPaths::CheckURI(sURI, ScriptAPIPaths::kRead))
    {
        if (!ScriptAPIPaths::IsScreenedOut(sURI)) return false;
        const char *pWhy = sURI.IsEmpty() ? "it is empty"
                         : ScriptAPIPaths::IsWebURI(sURI) ? (sURI.GetLength() > ScriptAPIPaths::kMaxURLLength ? "it is longer than 2048 bytes" : "it names no host")
                         : URLEscape::HasUnsafe(sURI) ? "a local name may hold no blank or control byte"
                         : "only http, https and local packs can be installed";
        Log::WarningF(0, "Pack '%s' cannot be installed: %s", URLEscape::Escaped(sPackURI).GetSafeBuffer(), pWhy);
        return false;
    }
    Kernel::GetInstance()->Install(sURI);
    return true;
}

bool AIScriptAPI_System::IsInstalled( const String &sPackURI )
{
    const String sURI = GetPackAddress(sPackURI);
    return ScriptAPIPaths::CheckURI(sURI, ScriptAPIPaths::kRead) && Kernel::GetInstance()->IsInstalled(sURI);
}

// A refused address is no pack that may come: -1, as the cache answers for one it cannot find
float AIScriptAPI_System::GetInstallationStatus( const String &sPackURI )
{
    const String sURI = GetPackAddress(sPackURI);
    return ScriptAPIPaths::CheckURI(sURI, ScriptAPIPaths::kRead) ? Kernel::GetInstance()->GetInstallationStatus(sURI) : -1.0f;
}

// The host opens what it launches later: a local pack or configuration reaches it as the path its
// check resolved (absolute, so the same folder for both), once it opened as a file there; the host
// opens that path again without following links, so that a link swapped in since is refused
bool AIScriptAPI_System::Launch( const String &sPackURI, const String &sConfURI )
{
    String sPack, sConf;
    // A web pack is launched under the form it was installed under
    if (!ScriptAPIPaths::CheckHostedURI(GetPackAddress(sPackURI), sPack)) return false;
    if (sConfURI.GetLength() && !ScriptAPIPaths::CheckHostedURI(GetPackAddress(sConfURI), sConf)) return false;
    return Kernel::GetInstance()->Launch(sPack, sConf);
}

// Machine services ----------------------------------------------------------------------------------

void AIScriptAPI_System::SetWakeLock( bool b )                  { SystemUtils::SetWakeLock(b); }
void AIScriptAPI_System::SetClipboardText( const String &s )    { SystemUtils::SetClipboardText(s); }

void AIScriptAPI_System::GetClipboardText( String &sOut )
{
    if (!SystemUtils::GetClipboardText(sOut)) sOut = String();
}

void AIScriptAPI_System::GetHomeDirectory( String &sOut )
{
    if (!SystemUtils::GetCurrentUserHomeDirectory(sOut)) sOut = String();
    WithSlashes(sOut);
}

void AIScriptAPI_System::GetDocumentsDirectory( String &sOut )
{
    if (!SystemUtils::GetCurrentUserDocumentsDirectory(sOut)) sOut = String();
    WithSlashes(sOut);
}

void AIScriptAPI_System::GetPicturesDirectory( String &sOut )
{
    if (!SystemUtils::GetCurrentUserPicturesDirectory(sOut)) sOut = String();
    WithSlashes(sOut);
}

// One name pattern: no folder part, no "..", no control character
bool AIScriptAPI_System::IsNamePattern( const String &sFilter )
{
    const uint32_t n = sFilter.GetLength();
    if (n == 0) return false;
    const char *p = sFilter.GetBuffer();
    for (uint32_t i = 0; i < n; ++i)
    {
        const uint8_t c = uint8_t(p[i]);
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
        if (c == '.' && i + 1 < n && p[i + 1] == '.') return false;
    }
    return true;
}

void AIScriptAPI_System::AppendSorted( Table *p, Array<String, 0> &aNames )
{
    std::vector<const String *> a;
    a.reserve(aNames.GetCount());
    for (uint32_t i = 0; i < aNames.GetCount(); ++i) a.push_back(&aNames[i]);
    std::sort(a.begin(), a.end(), []( const String *x, const String *y ) { return NameBefore(*x, *y); });
    p->Reserve(uint32_t(a.size()));
    for (const String *s : a)
    {
        const uint32_t i = p->AddEmpty(1, true);
        if (i == Table::kInvalidIndex) break;
        (*p)[i].SetStringValue(*s);
    }
}

// The folder as the confinement allows it, listed from the descriptor it checked
bool AIScriptAPI_System::FindFiles( Table *p, const String &sDirectory, const String &sFilter )
{
    Array<String, 0> aNames;
    if (p == nullptr || !IsNamePattern(sFilter)
        || FileConfinement::ListFolder(sDirectory, sFilter, false, aNames) != FileConfinement::kDone || aNames.IsEmpty())
        return false;
    AppendSorted(p, aNames);
    return true;
}

bool AIScriptAPI_System::FindDirectories( Table *p, const String &sDirectory )
{
    Array<String, 0> aNames;
    if (p == nullptr || FileConfinement::ListFolder(sDirectory, String(), true, aNames) != FileConfinement::kDone || aNames.IsEmpty())
        return false;
    AppendSorted(p, aNames);
    return true;
}

bool AIScriptAPI_System::GetDirectoryFreeSpace( const String &sDirectory, uint32_t &iKiB )
{
    uint64_t iBytes = 0;
    if (FileConfinement::GetFreeSpace(sDirectory, iBytes) != FileConfinement::kDone) return false;
    const uint64_t k = iBytes / 1024u;
    iKiB = k > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(k);
    return true;
}

// Date and time -----------------------------------------------------------------------------------

uint32_t AIScriptAPI_System::GetYear( )             { SystemUtils::LocalTime o; return LocalTime(o) ? o.iYear + 1900u : 0u; }
uint32_t AIScriptAPI_System::GetMonth( )            { SystemUtils::LocalTime o; LocalTime(o); return o.iMonth; }
uint32_t AIScriptAPI_System::GetDayOfMonth( )       { SystemUtils::LocalTime o; LocalTime(o); return o.iDay; }
uint32_t AIScriptAPI_System::GetDayOfWeek( )        { SystemUtils::LocalTime o; LocalTime(o); return o.iDayOfWeek; }
uint32_t AIScriptAPI_System::GetTimeOfDay( )        { SystemUtils::LocalTime o; LocalTime(o); return o.iHour * 3600u + o.iMinute * 60u + o.iSecond; }

void AIScriptAPI_System::GetUnixTimestampString( String &sOut )
{
    char a[24];
    std::snprintf(a, sizeof a, "%" PRId64, SystemUtils::GetTimestamp());
    sOut = a;
}

// Location and heading -------------------------------------------------------------------------------

bool AIScriptAPI_System::AreLocationUpdatesSupported( )     { LocationManager *l = Location(); return l && l->IsLocationSupported(); }
bool AIScriptAPI_System::AreLocationUpdatesEnabled( )       { const LocationManager *l = Location(); return l && l->IsLocationEnabled(); }
bool AIScriptAPI_System::EnableLocationUpdates( bool b )    { LocationManager *l = Location(); return l && l->EnableLocation(b); }
bool AIScriptAPI_System::AreHeadingUpdatesSupported( )      { LocationManager *l = Location(); return l && l->IsHeadingSupported(); }
bool AIScriptAPI_System::AreHeadingUpdatesEnabled( )        { const LocationManager *l = Location(); return l && l->IsHeadingEnabled(); }
bool AIScriptAPI_System::EnableHeadingUpdates( bool b )     { LocationManager *l = Location(); return l && l->EnableHeading(b); }

Vector3 AIScriptAPI_System::GetLastKnownLocation( )
{
    const LocationManager *l = Location();
    return (l && l->IsLocationEnabled()) ? l->GetLastKnownLocation() : Vector3(0.0f, 0.0f, 0.0f);
}

float AIScriptAPI_System::GetLastKnownHeading( )
{
    const LocationManager *l = Location();
    return (l && l->IsHeadingEnabled()) ? l->GetLastKnownHeading() : -1.0f;
}

float AIScriptAPI_System::GetLastKnownTrueHeading( )
{
    const LocationManager *l = Location();
    return (l && l->IsHeadingEnabled()) ? l->GetLastKnownTrueHeading() : -1.0f;
}

bool AIScriptAPI_System::OpenPersistentStorageManager( bool bGiven, uint32_t iUserID, uint32_t iSkeletonID )
{
    if (bGiven)
    {
        FileUtils::SetPersistentPoolUserID(iUserID);
        FileUtils::SetPersistentPoolNuiSkeletonTrackingID(iSkeletonID);
    }
    return false;
}

// Lua bindings -------------------------------------------------------------------------------------

namespace {

using namespace ScriptAPICall;
typedef AIScriptAPI_System P;

// A text argument with all its bytes (NULs included, so that the checks see them); "" for none
String TextAt( lua_State *L, int i )
{
    const char *p = ReadText(L, i);
    const size_t n = p ? lua_strlen(L, i) : 0;
    return (n && n < 0xFFFFFFFFu) ? String(ConstString(p, uint32_t(n) + 1)) : String();
}

int PushTextOrNil( lua_State *L, const char *p )    { PushText(L, p); return 1; }
int PushStringResult( lua_State *L, const String &s ) { PushString(L, s); return 1; }

int GetOSType( lua_State *L )                       { PushUnsigned(L, P::GetOSType()); return 1; }

int GetOSVersion( lua_State *L )
{
    uint32_t a, b, c;
    P::GetOSVersion(a, b, c);
    PushUnsigned(L, a); PushUnsigned(L, b); PushUnsigned(L, c);
    return 3;
}

int GetOSVersionString( lua_State *L )
{
    String s;
    if (P::GetOSVersionString(s)) PushString(L, s); else PushNil(L);
    return 1;
}

int GetOSLanguage( lua_State *L )                   { PushUnsigned(L, P::GetOSLanguage()); return 1; }
int GetGPUModelDescription( lua_State *L )          { return PushTextOrNil(L, P::GetGPUModelDescription()); }
int GetGPUDriverDescription( lua_State *L )         { return PushTextOrNil(L, P::GetGPUDriverDescription()); }
int GetGPUCapability( lua_State *L )                { PushBoolean(L, P::GetGPUCapability(ReadInteger(L, 1))); return 1; }
int GetDeviceUniqueIdentifier( lua_State *L )       { return PushTextOrNil(L, P::GetDeviceUniqueIdentifier()); }
int GetDeviceModel( lua_State *L )                  { return PushTextOrNil(L, P::GetDeviceModel()); }
int GetDeviceName( lua_State *L )                   { return PushTextOrNil(L, P::GetDeviceName()); }
int GetSupportedScreenResolutionCount( lua_State *L ) { PushUnsigned(L, P::GetSupportedScreenResolutionCount()); return 1; }

int PushSize( lua_State *L, bool b, uint16_t w, uint16_t h )
{
    if (b) { PushUnsigned(L, w); PushUnsigned(L, h); }
    else   { PushNil(L); PushNil(L); }
    return 2;
}

int GetSupportedScreenResolutionAt( lua_State *L )
{
    uint16_t w = 0, h = 0;
    const bool b = P::GetSupportedScreenResolutionAt(ReadIndex(L, 1), w, h);
    return PushSize(L, b, w, h);
}

int GetCurrentScreenResolution( lua_State *L )
{
    uint16_t w = 0, h = 0;
    const bool b = P::GetCurrentScreenResolution(w, h);
    return PushSize(L, b, w, h);
}

int GetCurrentScreenPixelAspectRatio( lua_State *L ) { PushNumber(L, P::GetCurrentScreenPixelAspectRatio()); return 1; }
int GetClientType( lua_State *L )                   { PushUnsigned(L, P::GetClientType()); return 1; }

int GetClientConfigString( lua_State *L )
{
    const String *s = P::GetClientConfigString(TextAt(L, 1));
    if (s) PushString(L, *s); else PushNil(L);
    return 1;
}

int CallClientFunction( lua_State *L )
{
    VLMX::AIVariable aIn[P::kMaxClientValues], aOut[P::kMaxClientValues];
    int m = lua_gettop(L);
    if (m > int(P::kMaxClientValues) + 1) m = int(P::kMaxClientValues) + 1;
    for (int i = 2; i <= m; ++i)
    {
        VLMX::AIVariable &v = aIn[i - 2];
        switch (GetLuaArgumentKind(L, i))
        {
            case kArgumentBoolean:  v.SetBooleanValue(ReadBoolean(L, i)); break;
            case kArgumentNumber:   v.SetNumberValue(ReadNumber(L, i)); break;
            case kArgumentString:   v.SetStringValue(ReadText(L, i)); break;       // Lua's own text, for the call only
            case kArgumentHandle:   v.SetHandleValue(lua_touserdata(L, i)); break; // the same value, as a handle
            default:                break;
        }
    }
    const int r = P::CallClientFunction(TextAt(L, 1), m >= 2 ? uint32_t(m - 1) : 0u, aIn, aOut);
    if (r <= 0 || !lua_checkstack(L, r)) return 0;
    int n = 0;
    for (; n < r; ++n)
    {
        const VLMX::AIVariable &v = aOut[n];
        switch (v.GetType())
        {
            case VLMX::AIVariable::eTypeNil:        PushNil(L); break;
            case VLMX::AIVariable::eTypeNumber:     PushNumber(L, v.GetNumberValue()); break;
            case VLMX::AIVariable::eTypeString:     { const char *s = v.GetStringValue(); PushText(L, s ? s : ""); break; }
            case VLMX::AIVariable::eTypeBoolean:    PushBoolean(L, v.GetBooleanValue()); break;
            case VLMX::AIVariable::eTypeHandle:     lua_pushlightuserdata(L, const_cast<void *>(v.GetHandleValue())); break;
            default:                                return n;       // an unknown type ends the results
        }
    }
    return n;
}

int SetWakeLock( lua_State *L )                     { P::SetWakeLock(ReadBoolean(L, 1)); return 0; }
int GetClipboardText( lua_State *L )                { String s; P::GetClipboardText(s); return PushStringResult(L, s); }
int SetClipboardText( lua_State *L )                { P::SetClipboardText(TextAt(L, 1)); return 0; }

int GetYear( lua_State *L )                         { PushUnsigned(L, P::GetYear()); return 1; }
int GetMonth( lua_State *L )                        { PushUnsigned(L, P::GetMonth()); return 1; }
int GetDayOfMonth( lua_State *L )                   { PushUnsigned(L, P::GetDayOfMonth()); return 1; }
int GetDayOfWeek( lua_State *L )                    { PushUnsigned(L, P::GetDayOfWeek()); return 1; }
int GetTimeOfDay( lua_State *L )                    { PushUnsigned(L, P::GetTimeOfDay()); return 1; }
int GetUnixTimestampString( lua_State *L )          { String s; P::GetUnixTimestampString(s); return PushStringResult(L, s); }

int AreLocationUpdatesSupported( lua_State *L )     { PushBoolean(L, P::AreLocationUpdatesSupported()); return 1; }
int AreLocationUpdatesEnabled( lua_State *L )       { PushBoolean(L, P::AreLocationUpdatesEnabled()); return 1; }
int EnableLocationUpdates( lua_State *L )           { PushBoolean(L, P::EnableLocationUpdates(ReadBoolean(L, 1))); return 1; }
int AreHeadingUpdatesSupported( lua_State *L )      { PushBoolean(L, P::AreHeadingUpdatesSupported()); return 1; }
int AreHeadingUpdatesEnabled( lua_State *L )        { PushBoolean(L, P::AreHeadingUpdatesEnabled()); return 1; }
int EnableHeadingUpdates( lua_State *L )            { PushBoolean(L, P::EnableHeadingUpdates(ReadBoolean(L, 1))); return 1; }
int GetLastKnownHeading( lua_State *L )             { PushNumber(L, P::GetLastKnownHeading()); return 1; }
int GetLastKnownTrueHeading( lua_State *L )         { PushNumber(L, P::GetLastKnownTrueHeading()); return 1; }

int GetLastKnownLocation( lua_State *L )
{
    const Vector3 v = P::GetLastKnownLocation();
    PushNumber(L, v.x); PushNumber(L, v.y); PushNumber(L, v.z);
    return 3;
}

int HasPersistentStorageManager( lua_State *L )     { PushBoolean(L, P::HasPersistentStorageManager()); return 1; }

int OpenPersistentStorageManager( lua_State *L )
{
    PushBoolean(L, P::OpenPersistentStorageManager(lua_gettop(L) > 0, ReadInteger(L, 1), ReadInteger(L, 2)));
    return 1;
}

int OpenURL( lua_State *L )                         { P::OpenURL(TextAt(L, 1), TextAt(L, 2)); return 0; }
int GetHomeDirectory( lua_State *L )                { String s; P::GetHomeDirectory(s); return PushStringResult(L, s); }
int GetDocumentsDirectory( lua_State *L )           { String s; P::GetDocumentsDirectory(s); return PushStringResult(L, s); }
int GetPicturesDirectory( lua_State *L )            { String s; P::GetPicturesDirectory(s); return PushStringResult(L, s); }

P::Table *TableAt( lua_State *L, int i )            { return static_cast<P::Table *>(ReadHandle(L, i, AIStack::kHandleTable)); }

int FindFiles( lua_State *L )                       { PushBoolean(L, P::FindFiles(TableAt(L, 1), TextAt(L, 2), TextAt(L, 3))); return 1; }
int FindDirectories( lua_State *L )                 { PushBoolean(L, P::FindDirectories(TableAt(L, 1), TextAt(L, 2))); return 1; }

int GetDirectoryFreeSpace( lua_State *L )
{
    uint32_t i = 0;
    if (P::GetDirectoryFreeSpace(TextAt(L, 1), i)) PushUnsigned(L, i); else PushNil(L);
    return 1;
}

int Install( lua_State *L )                         { P::Install(TextAt(L, 1)); return 0; }
int IsInstalled( lua_State *L )                     { PushBoolean(L, P::IsInstalled(TextAt(L, 1))); return 1; }
int GetInstallationStatus( lua_State *L )           { PushNumber(L, P::GetInstallationStatus(TextAt(L, 1))); return 1; }
int Launch( lua_State *L )                          { PushBoolean(L, P::Launch(TextAt(L, 1), TextAt(L, 2))); return 1; }

} // namespace

// Native binding ------------------------------------------------------------------------------------
// Read and written as the Lua binding does; texts are C strings here, so they end at their first NUL.

namespace {

String TextAt( const NativeArgs &a, uint32_t k )    { const ConstString t = a.ReadText(k); return t.GetBuffer() ? String(t) : String(); }

void PushSize( NativeResults &r, bool b, uint16_t w, uint16_t h )
{
    if (b) { r.PushUnsigned(w); r.PushUnsigned(h); }
    else   { r.PushNil(); r.PushNil(); }
}

void GetOSType( const NativeArgs &, NativeResults &r )                  { r.PushUnsigned(P::GetOSType()); }

void GetOSVersion( const NativeArgs &, NativeResults &r )
{
    uint32_t x, y, z;
    P::GetOSVersion(x, y, z);
    r.PushUnsigned(x); r.PushUnsigned(y); r.PushUnsigned(z);
}

void GetOSVersionString( const NativeArgs &, NativeResults &r )
{
    String s;
    if (P::GetOSVersionString(s)) r.PushString(s); else r.PushNil();
}

// A null text is nil, as the Lua binding pushes it
void PushTextOrNil( NativeResults &r, const char *p )                   { if (p) r.PushText(p); else r.PushNil(); }

void GetOSLanguage( const NativeArgs &, NativeResults &r )              { r.PushUnsigned(P::GetOSLanguage()); }
void GetGPUModelDescription( const NativeArgs &, NativeResults &r )     { PushTextOrNil(r, P::GetGPUModelDescription()); }
void GetGPUDriverDescription( const NativeArgs &, NativeResults &r )    { PushTextOrNil(r, P::GetGPUDriverDescription()); }
void GetGPUCapability( const NativeArgs &a, NativeResults &r )          { r.PushBoolean(P::GetGPUCapability(a.ReadIndex(0))); }
void GetDeviceUniqueIdentifier( const NativeArgs &, NativeResults &r )  { PushTextOrNil(r, P::GetDeviceUniqueIdentifier()); }
void GetDeviceModel( const NativeArgs &, NativeResults &r )             { PushTextOrNil(r, P::GetDeviceModel()); }
void GetDeviceName( const NativeArgs &, NativeResults &r )              { PushTextOrNil(r, P::GetDeviceName()); }
void GetSupportedScreenResolutionCount( const NativeArgs &, NativeResults &r ) { r.PushUnsigned(P::GetSupportedScreenResolutionCount()); }

void GetSupportedScreenResolutionAt( const NativeArgs &a, NativeResults &r )
{
    uint16_t w = 0, h = 0;
    const bool b = P::GetSupportedScreenResolutionAt(a.ReadIndex(0), w, h);
    PushSize(r, b, w, h);
}

void GetCurrentScreenResolution( const NativeArgs &, NativeResults &r )
{
    uint16_t w = 0, h = 0;
    const bool b = P::GetCurrentScreenResolution(w, h);
    PushSize(r, b, w, h);
}

void GetCurrentScreenPixelAspectRatio( const NativeArgs &, NativeResults &r ) { r.PushNumber(P::GetCurrentScreenPixelAspectRatio()); }
void GetClientType( const NativeArgs &, NativeResults &r )              { r.PushUnsigned(P::GetClientType()); }

void GetClientConfigString( const NativeArgs &a, NativeResults &r )
{
    const String *s = P::GetClientConfigString(TextAt(a, 0));
    if (s) r.PushString(*s); else r.PushNil();
}

// Arguments after the name pass as they are (texts as the same pointers, handles with their numbers),
// other types as nil; results are copied in order, texts into the pool, up to the first unknown type
void CallClientFunction( const NativeArgs &a, NativeResults &r, VLMX::AIVariable *aWritten )
{
    VLMX::AIVariable aIn[P::kMaxClientValues], aOut[P::kMaxClientValues];
    uint32_t m = a.GetCount() > 1 ? a.GetCount() - 1 : 0;
    if (m > P::kMaxClientValues) m = P::kMaxClientValues;
    for (uint32_t i = 0; i < m; ++i)
    {
        const VLMX::AIVariable &v = a.Get(i + 1);
        switch (v.GetType())
        {
            case VLMX::AIVariable::eTypeNumber:
            case VLMX::AIVariable::eTypeString:
            case VLMX::AIVariable::eTypeBoolean:
            case VLMX::AIVariable::eTypeHandle:     aIn[i] = v; break;
            default:                                break;
        }
    }
    const int n = P::CallClientFunction(TextAt(a, 0), m, aIn, aOut);
    for (int i = 0; i < n; ++i)
    {
        const VLMX::AIVariable &v = aOut[i];
        switch (v.GetType())
        {
            case VLMX::AIVariable::eTypeNil:        r.PushNil(); break;
            case VLMX::AIVariable::eTypeNumber:     r.PushNumber(v.GetNumberValue()); break;
            case VLMX::AIVariable::eTypeString:     r.PushText(v.GetStringValue()); break;
            case VLMX::AIVariable::eTypeBoolean:    r.PushBoolean(v.GetBooleanValue()); break;
            case VLMX::AIVariable::eTypeHandle:     r.PushNil(); if (aWritten) aWritten[r.GetCount() - 1] = v; break;  // the same value
            default:                                return;
        }
    }
}

void SetWakeLock( const NativeArgs &a, NativeResults & )                { P::SetWakeLock(a.ReadBoolean(0)); }
void GetClipboardText( const NativeArgs &, NativeResults &r )           { String s; P::GetClipboardText(s); r.PushString(s); }
void SetClipboardText( const NativeArgs &a, NativeResults & )           { P::SetClipboardText(TextAt(a, 0)); }

void GetYear( const NativeArgs &, NativeResults &r )                    { r.PushUnsigned(P::GetYear()); }
void GetMonth( const NativeArgs &, NativeResults &r )                   { r.PushUnsigned(P::GetMonth()); }
void GetDayOfMonth( const NativeArgs &, NativeResults &r )              { r.PushUnsigned(P::GetDayOfMonth()); }
void GetDayOfWeek( const NativeArgs &, NativeResults &r )               { r.PushUnsigned(P::GetDayOfWeek()); }
void GetTimeOfDay( const NativeArgs &, NativeResults &r )               { r.PushUnsigned(P::GetTimeOfDay()); }
void GetUnixTimestampString( const NativeArgs &, NativeResults &r )     { String s; P::GetUnixTimestampString(s); r.PushString(s); }

void AreLocationUpdatesSupported( const NativeArgs &, NativeResults &r ) { r.PushBoolean(P::AreLocationUpdatesSupported()); }
void AreLocationUpdatesEnabled( const NativeArgs &, NativeResults &r )  { r.PushBoolean(P::AreLocationUpdatesEnabled()); }
void EnableLocationUpdates( const NativeArgs &a, NativeResults &r )     { r.PushBoolean(P::EnableLocationUpdates(a.ReadBoolean(0))); }
void AreHeadingUpdatesSupported( const NativeArgs &, NativeResults &r ) { r.PushBoolean(P::AreHeadingUpdatesSupported()); }
void AreHeadingUpdatesEnabled( const NativeArgs &, NativeResults &r )   { r.PushBoolean(P::AreHeadingUpdatesEnabled()); }
void EnableHeadingUpdates( const NativeArgs &a, NativeResults &r )      { r.PushBoolean(P::EnableHeadingUpdates(a.ReadBoolean(0))); }
void GetLastKnownHeading( const NativeArgs &, NativeResults &r )        { r.PushNumber(P::GetLastKnownHeading()); }
void GetLastKnownTrueHeading( const NativeArgs &, NativeResults &r )    { r.PushNumber(P::GetLastKnownTrueHeading()); }

void GetLastKnownLocation( const NativeArgs &, NativeResults &r )
{
    const Vector3 v = P::GetLastKnownLocation();
    r.PushNumber(v.x); r.PushNumber(v.y); r.PushNumber(v.z);
}

void HasPersistentStorageManager( const NativeArgs &, NativeResults &r ) { r.PushBoolean(P::HasPersistentStorageManager()); }

void OpenPersistentStorageManager( const NativeArgs &a, NativeResults &r )
{
    r.PushBoolean(P::OpenPersistentStorageManager(a.GetCount() > 0, a.ReadIndex(0), a.ReadIndex(1)));
}

void OpenURL( const NativeArgs &a, NativeResults & )                    { P::OpenURL(TextAt(a, 0), TextAt(a, 1)); }
void GetHomeDirectory( const NativeArgs &, NativeResults &r )           { String s; P::GetHomeDirectory(s); r.PushString(s); }
void GetDocumentsDirectory( const NativeArgs &, NativeResults &r )      { String s; P::GetDocumentsDirectory(s); r.PushString(s); }
void GetPicturesDirectory( const NativeArgs &, NativeResults &r )       { String s; P::GetPicturesDirectory(s); r.PushString(s); }

P::Table *TableAt( const NativeArgs &a, uint32_t k )                    { return static_cast<P::Table *>(a.ReadHandle(k, AIStack::kHandleTable)); }

void FindFiles( const NativeArgs &a, NativeResults &r )                 { r.PushBoolean(P::FindFiles(TableAt(a, 0), TextAt(a, 1), TextAt(a, 2))); }
void FindDirectories( const NativeArgs &a, NativeResults &r )           { r.PushBoolean(P::FindDirectories(TableAt(a, 0), TextAt(a, 1))); }

void GetDirectoryFreeSpace( const NativeArgs &a, NativeResults &r )
{
    uint32_t i = 0;
    if (P::GetDirectoryFreeSpace(TextAt(a, 0), i)) r.PushUnsigned(i); else r.PushNil();
}

void Install( const NativeArgs &a, NativeResults & )                    { P::Install(TextAt(a, 0)); }
void IsInstalled( const NativeArgs &a, NativeResults &r )               { r.PushBoolean(P::IsInstalled(TextAt(a, 0))); }
void GetInstallationStatus( const NativeArgs &a, NativeResults &r )     { r.PushNumber(P::GetInstallationStatus(TextAt(a, 0))); }
void Launch( const NativeArgs &a, NativeResults &r )                    { r.PushBoolean(P::Launch(TextAt(a, 0), TextAt(a, 1))); }

VELMO_NATIVE_CALLBACK_OF(GetOSType)
VELMO_NATIVE_CALLBACK_OF(GetOSVersion)
VELMO_NATIVE_CALLBACK_OF(GetOSVersionString)
VELMO_NATIVE_CALLBACK_OF(GetOSLanguage)
VELMO_NATIVE_CALLBACK_OF(GetGPUModelDescription)
VELMO_NATIVE_CALLBACK_OF(GetGPUDriverDescription)
VELMO_NATIVE_CALLBACK_OF(GetGPUCapability)
VELMO_NATIVE_CALLBACK_OF(GetDeviceUniqueIdentifier)
VELMO_NATIVE_CALLBACK_OF(GetDeviceModel)
VELMO_NATIVE_CALLBACK_OF(GetDeviceName)
VELMO_NATIVE_CALLBACK_OF(GetSupportedScreenResolutionCount)
VELMO_NATIVE_CALLBACK_OF(GetSupportedScreenResolutionAt)
VELMO_NATIVE_CALLBACK_OF(GetCurrentScreenResolution)
VELMO_NATIVE_CALLBACK_OF(GetCurrentScreenPixelAspectRatio)
VELMO_NATIVE_CALLBACK_OF(GetClientType)
VELMO_NATIVE_CALLBACK_OF(GetClientConfigString)
VELMO_NATIVE_CALLBACK_OF(SetWakeLock)
VELMO_NATIVE_CALLBACK_OF(GetYear)
VELMO_NATIVE_CALLBACK_OF(GetMonth)
VELMO_NATIVE_CALLBACK_OF(GetDayOfMonth)
VELMO_NATIVE_CALLBACK_OF(GetDayOfWeek)
VELMO_NATIVE_CALLBACK_OF(GetTimeOfDay)
VELMO_NATIVE_CALLBACK_OF(GetUnixTimestampString)
VELMO_NATIVE_CALLBACK_OF(AreLocationUpdatesSupported)
VELMO_NATIVE_CALLBACK_OF(AreLocationUpdatesEnabled)
VELMO_NATIVE_CALLBACK_OF(EnableLocationUpdates)
VELMO_NATIVE_CALLBACK_OF(GetLastKnownLocation)
VELMO_NATIVE_CALLBACK_OF(AreHeadingUpdatesSupported)
VELMO_NATIVE_CALLBACK_OF(AreHeadingUpdatesEnabled)
VELMO_NATIVE_CALLBACK_OF(EnableHeadingUpdates)
VELMO_NATIVE_CALLBACK_OF(GetLastKnownHeading)
VELMO_NATIVE_CALLBACK_OF(GetLastKnownTrueHeading)
VELMO_NATIVE_CALLBACK_OF(HasPersistentStorageManager)
VELMO_NATIVE_CALLBACK_OF(OpenPersistentStorageManager)
VELMO_NATIVE_CALLBACK_OF(OpenURL)
VELMO_NATIVE_CALLBACK_OF(GetHomeDirectory)
VELMO_NATIVE_CALLBACK_OF(GetDocumentsDirectory)
VELMO_NATIVE_CALLBACK_OF(GetPicturesDirectory)
VELMO_NATIVE_CALLBACK_OF(FindFiles)
VELMO_NATIVE_CALLBACK_OF(FindDirectories)
VELMO_NATIVE_CALLBACK_OF(GetDirectoryFreeSpace)
VELMO_NATIVE_CALLBACK_OF(Install)
VELMO_NATIVE_CALLBACK_OF(IsInstalled)
VELMO_NATIVE_CALLBACK_OF(GetInstallationStatus)
VELMO_NATIVE_CALLBACK_OF(Launch)
VELMO_NATIVE_CALLBACK_OF(GetClipboardText)
VELMO_NATIVE_CALLBACK_OF(SetClipboardText)

int NativeCallClientFunction( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    CallClientFunction(a, r, results);
    return r.GetCount();
}

} // namespace

}} // namespace Corvane::EngineCore

#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_System.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
