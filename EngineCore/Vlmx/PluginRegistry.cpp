#include "EngineCore/Vlmx/PluginRegistry.h"

namespace VLMX {

namespace {

Plugin     *aStaticPlugins[kMaxStaticallyLinkedNativePlugins]   = { };
const char *aStaticPluginNames[kMaxStaticallyLinkedNativePlugins] = { };
uint32_t    iStaticPluginCount                                  = 0;
void       *pRegisterDynamicallyLinkedPluginCallback            = nullptr;

} // namespace

bool RegisterStaticallyLinkedNativePlugin( Plugin *pPlugin, const char *pName )
{
    if (iStaticPluginCount >= kMaxStaticallyLinkedNativePlugins) return false;
    aStaticPlugins[iStaticPluginCount] = pPlugin;
    aStaticPluginNames[iStaticPluginCount] = pName;
    ++iStaticPluginCount;
    return true;
}

uint32_t GetStaticallyLinkedNativePluginCount( )
{
    return iStaticPluginCount;
}

Plugin *GetStaticallyLinkedNativePluginAt( uint32_t i )
{
    return i < iStaticPluginCount ? aStaticPlugins[i] : nullptr;
}

const char *GetStaticallyLinkedNativePluginNameAt( uint32_t i )
{
    return i < iStaticPluginCount ? aStaticPluginNames[i] : nullptr;
}

} // namespace VLMX

extern "C" void SetRegisterDynamicallyLinkedPluginCallback( void *pCallback )
{
    VLMX::pRegisterDynamicallyLinkedPluginCallback = pCallback;
}
