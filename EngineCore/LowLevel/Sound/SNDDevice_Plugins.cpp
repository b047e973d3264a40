// Audio back-ends that native plug-ins bring: eight slots, one of which may be current. The
// device starts and stops the current one through its name, start and stop operations; no sound
// goes through it.

#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/Vlmx/AudioBackend.h"
#include "EngineCore/Vlmx/Plugin.h"

#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {
// A null back-end and a null name both read as "", so the callers can compare and print the result
// untested.
const char *NameOf( VLMX::AudioBackend *p )
{
    const char *pName = p ? p->GetName() : nullptr;
    return pName ? pName : "";
}
}

void SNDDevice::StopCurrentPluginBackend( )
{
    if (pCurrentPluginBackend != nullptr) pCurrentPluginBackend->Shutdown();
    pCurrentPluginBackend = nullptr;
}

// The slots of that name in order: the current back-end stops before each try, and the first that
// starts becomes current.
bool SNDDevice::StartPluginBackendNamed( const char *pName )
{
    // An unknown name leaves the current back-end running, since the stop happens only on a match.
    // A match whose Initialize fails does not bring the old one back: with "A" current and a
    // failing "B" requested, nothing is current afterwards and the answer is false. Naming the
    // current back-end restarts it.
    for (VLMX::AudioBackend *p : aPluginBackends)
    {
        if (p == nullptr || std::strcmp(NameOf(p), pName) != 0) continue;
        StopCurrentPluginBackend();
        if (!p->Initialize()) continue;
        pCurrentPluginBackend = p;
        return true;
    }
    return false;
}

bool SNDDevice::RegisterNativePlugin( VLMX::Plugin *pPlugin )
{
    // The answer is true even when a back-end found no free slot; that case shows only in the log.
    if (pPlugin == nullptr) return true;
    const uint32_t n = pPlugin->GetAudioBackendCount();
    for (uint32_t i = 0; i < n; ++i)
    {
        VLMX::AudioBackend *pBackend = pPlugin->GetAudioBackendAt(i);
        if (pBackend == nullptr) continue;
        const char *pName = NameOf(pBackend);
        uint32_t iSlot = 0;
        while (iSlot < kMaxPluginBackends && aPluginBackends[iSlot] != nullptr) ++iSlot;
        if (iSlot == kMaxPluginBackends)
        {
            Log::WarningF(0, "Failed to register audio backend: %s", pName);
            continue;
        }
        aPluginBackends[iSlot] = pBackend;
        // With nothing current, the first named back-end to arrive is started at once. The start
        // goes by name, so an earlier slot of the same name that failed before is tried again
        // first.
        if (pCurrentPluginBackend == nullptr && *pName != 0) StartPluginBackendNamed(pName);
        Log::MessageF(0, "Registered audio backend: %s", pName);
    }
    return true;
}

void SNDDevice::UnregisterNativePlugin( VLMX::Plugin *pPlugin )
{
    if (pPlugin == nullptr) return;
    const uint32_t n = pPlugin->GetAudioBackendCount();
    for (uint32_t i = 0; i < n; ++i)
    {
        VLMX::AudioBackend *pBackend = pPlugin->GetAudioBackendAt(i);
        if (pBackend == nullptr) continue;
        // Stopped while its slot still holds it, then removed from the slots: neither pointer may
        // outlast the plug-in's object.
        if (pBackend == pCurrentPluginBackend) StopCurrentPluginBackend();
        for (VLMX::AudioBackend *&p : aPluginBackends) if (p == pBackend) p = nullptr;
    }
}

void SNDDevice::UnregisterAllNativePlugins( )
{
    StopCurrentPluginBackend();
    for (VLMX::AudioBackend *&p : aPluginBackends) p = nullptr;
}

uint32_t SNDDevice::GetAudioBackendCount( ) const
{
    uint32_t n = 0;
    for (VLMX::AudioBackend *p : aPluginBackends) if (p != nullptr) ++n;
    return n;
}

const char *SNDDevice::GetAudioBackendNameAt( uint32_t i ) const
{
    // The index is a slot, not a rank among the filled ones; an empty slot and an index past the
    // last both give "".
    return i < kMaxPluginBackends ? NameOf(aPluginBackends[i]) : "";
}

bool SNDDevice::SetAudioBackend( const char *pName )
{
    // A null or empty name selects no back-end, which counts as success.
    if (pName != nullptr && *pName != 0) return StartPluginBackendNamed(pName);
    StopCurrentPluginBackend();
    return true;
}

}} // namespace Corvane::EngineCore
