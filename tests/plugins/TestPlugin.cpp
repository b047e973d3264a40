// A native plug-in for the tests, built as a loadable library: two script packages ("plugtest" and
// "print", the name of a global the scripts already have), an interface version the test chooses
// before the library is registered, and a record of every call the engine makes on it. The test
// reaches the record and the settings through the library's C functions.

#include "EngineCore/Vlmx/AIEngineAPI.h"
#include "EngineCore/Vlmx/AudioBackend.h"
#include "EngineCore/Vlmx/Plugin.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string     sRecord;
uint32_t        iVersion        = 0x01090200;
bool            bOffersNoPlugin = false;
bool            bAudioStarts    = true;
bool            bOffersEngineAPI = false;

void Note( const std::string &s ) { sRecord += s; sRecord += '\n'; }

// The number of a value, read by its documented layout (type byte, padding, payload at byte 8):
// the library uses nothing of the engine's code.
float NumberOf( const VLMX::AIVariable &v )
{
    float f = 0.0f;
    if (v.IsNumber()) std::memcpy(&f, reinterpret_cast<const unsigned char *>(&v) + 8, sizeof(f));
    return f;
}

// plugtest.add(a, b) -> a + b; plugtest.odd() -> nil, true, a string, a handle, 2.5
int Add( int iCount, const VLMX::AIVariable *pArguments, VLMX::AIVariable *pResults )
{
    pResults[0].SetNumberValue(iCount >= 2 ? NumberOf(pArguments[0]) + NumberOf(pArguments[1]) : 0.0f);
    return 1;
}

int Odd( int, const VLMX::AIVariable *, VLMX::AIVariable *pResults )
{
    static const char *const kText = "odd";
    pResults[0].SetNil();
    pResults[1].SetBooleanValue(true);
    pResults[2].SetStringValue(kText);
    pResults[3].SetHandleValue(&sRecord);
    pResults[4].SetNumberValue(2.5f);
    return 5;
}

int Echo( int iCount, const VLMX::AIVariable *, VLMX::AIVariable *pResults )
{
    pResults[0].SetNumberValue(float(iCount));
    return 1;
}

const VLMX::AIFunction kTestFunctions[] = { { "add", &Add }, { "odd", &Odd } };
const VLMX::AIFunction kPrintFunctions[] = { { "echo", &Echo } };

class Package : public VLMX::APIPackage
{
public:
    Package( const char *pName, const VLMX::AIFunction *pFunctions, uint32_t iCount ) : pName(pName), pFunctions(pFunctions), iCount(iCount) { }
    const char                 *GetName             ( ) override                { return pName; }
    uint32_t                    GetFunctionCount    ( ) override                { return iCount; }
    uint32_t                    GetConstantCount    ( ) override                { return 0; }
    const VLMX::AIFunction     *GetFunctionAt       ( uint32_t i ) override     { return i < iCount ? &pFunctions[i] : nullptr; }
    const VLMX::AIConstant     *GetConstantAt       ( uint32_t ) override       { return nullptr; }
private:
    const char *pName;
    const VLMX::AIFunction *pFunctions;
    uint32_t iCount;
};

class Backend : public VLMX::AudioBackend
{
public:
    const char *GetName     ( ) override    { return "plugaudio"; }
    bool        Initialize  ( ) override    { Note("audio initialize"); return bAudioStarts; }
    void        Shutdown    ( ) override    { Note("audio shutdown"); }
};

Package oTest("plugtest", kTestFunctions, 2), oPrint("print", kPrintFunctions, 1);

// The plug-in's own engine API object, filled by the engine through the kit's inline receiver
class EngineAPI : public VLMX::AIEngineAPI
{
public:
    void        RegisterCallback    ( uint32_t iIdentifier, VLMX::NativeCallback p ) override { StoreCallback(iIdentifier, p); }
};
EngineAPI oEngineAPI;
Backend oBackend;

class TestPlugin : public VLMX::Plugin
{
public:
    uint32_t            GetSDKVersion       ( ) override                { return iVersion; }
    void                SetContentsDirectory( const char *p ) override  { Note(std::string("contents ") + (p ? p : "(null)")); }
    VLMX::AIEngineAPI  *GetEngineAPI        ( ) override                { return bOffersEngineAPI ? &oEngineAPI : nullptr; }
    uint32_t            GetAPIPackageCount  ( ) override                { return 2; }
    VLMX::APIPackage   *GetAPIPackageAt     ( uint32_t i ) override     { return i == 0 ? &oTest : i == 1 ? &oPrint : nullptr; }
    void                SetJavaVM           ( void *p ) override        { Note(p ? "java vm" : "java vm null"); }
    void                SetDirect3DDevice   ( void *p ) override        { Note(p ? "d3d device" : "d3d device null"); }
    void                SetXAudio2          ( void *p ) override        { Note(p ? "xaudio2" : "xaudio2 null"); }
    void                OnEngineEvent       ( uint32_t e, uint32_t, const VLMX::AIVariable * ) override
    {
        char a[32];
        std::snprintf(a, sizeof(a), "event %08x", unsigned(e));
        Note(a);
    }
    void                SetNaClModuleInstance( void *p ) override       { Note(p ? "nacl" : "nacl null"); }
    uint32_t            GetAudioBackendCount( ) override                { return 1; }
    VLMX::AudioBackend *GetAudioBackendAt   ( uint32_t i ) override     { return i == 0 ? &oBackend : nullptr; }
};

TestPlugin oPlugin;

} // namespace

extern "C" __attribute__((visibility("default"))) VLMX::Plugin *GetPlugin( )
{
    Note("get plugin");
    return bOffersNoPlugin ? nullptr : &oPlugin;
}

// Test controls
extern "C" __attribute__((visibility("default"))) void TestPlugin_Configure( uint32_t iSDKVersion, bool bNoPlugin, bool bAudio )
{
    iVersion = iSDKVersion;
    bOffersNoPlugin = bNoPlugin;
    bAudioStarts = bAudio;
}

extern "C" __attribute__((visibility("default"))) const char *TestPlugin_Record( )
{
    return sRecord.c_str();
}

extern "C" __attribute__((visibility("default"))) void TestPlugin_ClearRecord( )
{
    sRecord.clear();
}

// Offers the plug-in's own engine API object from now on (off at load: the loader's tests keep their record)
extern "C" __attribute__((visibility("default"))) void TestPlugin_OfferEngineAPI( bool b )
{
    bOffersEngineAPI = b;
}

extern "C" __attribute__((visibility("default"))) uint32_t TestPlugin_FilledSlotCount( )
{
    uint32_t n = 0;
    for (VLMX::NativeCallback p : oEngineAPI.aSlots) n += p != nullptr;
    return n;
}

// A named call through the plug-in's object: the callback's result count, 0 for an empty slot
extern "C" __attribute__((visibility("default"))) int TestPlugin_CallXmlGetRootElement( )
{
    VLMX::AIVariable aResults[VLMX::kMaxResultCount];
    return oEngineAPI.xml_getRootElement(0, nullptr, aResults);
}

// The list the library was built with: its slot count and the slot it gives an identifier
extern "C" __attribute__((visibility("default"))) uint32_t TestPlugin_SlotCount( )
{
    return VLMX::AIEngineAPI::kSlotCount;
}

extern "C" __attribute__((visibility("default"))) uint32_t TestPlugin_SlotOf( uint32_t iIdentifier )
{
    return VLMX::AIEngineAPI::FindSlot(iIdentifier);
}

// A member of an exported constant record, and the layout the library was built with
extern "C" __attribute__((visibility("default"))) float TestPlugin_ReadDefaultServerPort( )
{
    return NumberOf(VLMX::network.kDefaultServerPort);
}

extern "C" __attribute__((visibility("default"))) void TestPlugin_Layout( size_t *pValueSize, size_t *pColliderOffset, size_t *pHudSize )
{
    *pValueSize = sizeof(VLMX::AIVariable);
    *pColliderOffset = offsetof(VLMX::AIEngineAPI::ObjectPackage, kTypeCollider);
    *pHudSize = sizeof(VLMX::AIEngineAPI::HudPackage);
}
