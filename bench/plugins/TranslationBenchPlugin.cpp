// A plug-in for the benchmarks, built as a loadable library against the plug-in headers only: it
// offers its own engine API object and, through its C function, calls object.getTranslation a
// given number of times through that object, as plug-in code does.

#include "EngineCore/Vlmx/AIEngineAPI.h"
#include "EngineCore/Vlmx/Plugin.h"

#include <cstdint>
#include <cstring>

namespace {

// A number by the value's documented layout (payload at byte 8): the library uses no engine code
float NumberOf( const VLMX::AIVariable &v )
{
    float f = 0.0f;
    if (v.IsNumber()) std::memcpy(&f, reinterpret_cast<const unsigned char *>(&v) + 8, sizeof(f));
    return f;
}

class EngineAPI : public VLMX::AIEngineAPI
{
public:
    void        RegisterCallback    ( uint32_t iIdentifier, VLMX::NativeCallback p ) override { StoreCallback(iIdentifier, p); }
};
EngineAPI oEngineAPI;

class BenchPlugin : public VLMX::Plugin
{
public:
    uint32_t            GetSDKVersion       ( ) override                { return 0x01090200; }
    void                SetContentsDirectory( const char * ) override   { }
    VLMX::AIEngineAPI  *GetEngineAPI        ( ) override                { return &oEngineAPI; }
    uint32_t            GetAPIPackageCount  ( ) override                { return 0; }
    VLMX::APIPackage   *GetAPIPackageAt     ( uint32_t ) override       { return nullptr; }
    void                SetJavaVM           ( void * ) override         { }
    void                SetDirect3DDevice   ( void * ) override         { }
    void                SetXAudio2          ( void * ) override         { }
    void                OnEngineEvent       ( uint32_t, uint32_t, const VLMX::AIVariable * ) override { }
    void                SetNaClModuleInstance( void * ) override        { }
    uint32_t            GetAudioBackendCount( ) override                { return 0; }
    VLMX::AudioBackend *GetAudioBackendAt   ( uint32_t ) override       { return nullptr; }
};
BenchPlugin oPlugin;

} // namespace

extern "C" __attribute__((visibility("default"))) VLMX::Plugin *GetPlugin( )
{
    return &oPlugin;
}

// n calls of object.getTranslation(hObject, space), each checked for its three results, which stay
// in the array as the direct call's three floats do; the sum of the last x, y, z
extern "C" __attribute__((visibility("default"))) float BenchPlugin_GetTranslation( const VLMX::AIVariable *pArguments, int n )
{
    VLMX::AIVariable aResults[VLMX::kMaxResultCount];
    for (int i = 0; i < n; ++i)
        if (oEngineAPI.object_getTranslation(2, pArguments, aResults) != 3) return -1.0f;
    return NumberOf(aResults[0]) + NumberOf(aResults[1]) + NumberOf(aResults[2]);
}
