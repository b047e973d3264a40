#include "EngineCore/Vlmx/PluginRegistry.h"

#include <typeinfo>

// Plug-ins take the interface's type information from the program that loads them. The interface
// has no out-of-line virtual function, so whether a compiler emits that information depends on its
// uses: this one makes every build of the engine carry it.
namespace Corvane { namespace EngineCore {
const std::type_info &GetPluginInterfaceType( ) { return typeid(VLMX::Plugin); }
} }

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
