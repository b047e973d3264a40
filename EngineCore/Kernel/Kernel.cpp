#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Crc32.h"
#include "EngineCore/LowLevel/Core/Localization.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/Perlin.h"
#include "EngineCore/LowLevel/Core/StartupOrder.h"
#include "EngineCore/LowLevel/Core/SystemUtils.h"
#include "EngineCore/LowLevel/Core/Thread.h"
#include "EngineCore/LowLevel/Core/Timer.h"

namespace Corvane { namespace EngineCore {

// Constructed right after the string manager and before the engine's other statics, so that its
// strings go back to live string pools when it is destroyed at exit.
VELMO_STARTUP(VELMO_STARTUP_STEP_KERNEL) Kernel Kernel::oTheKernel;

Kernel::Kernel( )
{
    iMainThreadID = Thread::GetCallingThreadID();
}

Kernel::~Kernel( )
{
}

bool Kernel::Init( Mode eNewMode )
{
    if (bInitialized) return true;
    eMode = eNewMode;
    Crc32::Init();
    Math::Init();
    Perlin::Init();
    Log::Init();
    SystemUtils::Init();
    RegisterLogCategories();
    pMainTimer = Memory::New<Timer>();
    bInitialized = true;
    return true;
}

void Kernel::Shutdown( )
{
    if (!bInitialized) return;
    Memory::Delete(pLocalization);
    Memory::Delete(pMainTimer);
    Log::Shutdown();
    bInitialized = false;
}

void Kernel::RegisterLogCategories( )
{
    static const struct { int iCategory; const char *pName; } kNames[] = {
        { 1, "Debug" }, { 2, "Rendering" }, { 3, "Load/Save" }, { 4, "Import/Export" }, { 5, "Scripting" },
        { 6, "Game" }, { 7, "Sound" }, { 8, "HUD" }, { 9, "Animation" }, { 116, "Network" },
    };
    for (const auto &o : kNames)
        if (!Log::IsCategoryRegistered(o.iCategory)) Log::RegisterCategory(o.iCategory, o.pName);
}

void Kernel::SetWorkPath( const String &sPath )
{
    sWorkPath = sPath;
    if (sWorkPath.IsEmpty()) return;
    const char c = sWorkPath.GetAt(sWorkPath.GetLength() - 1);
    if (c != '/' && c != '\\') sWorkPath += '/';
}

const String &Kernel::GetPackName( ) const
{
    static const String sNone;
    return aPackNames.IsEmpty() ? sNone : aPackNames.GetLast();
}

}} // namespace Corvane::EngineCore
