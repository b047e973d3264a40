/*
 * Implements a named resource that carries no content: Save opens a file at the built path and
 * closes it with nothing written, while Load and the ANI import report failure to their caller.
 */
#include "EngineCore/HighLevel/Hud/HUDCursor.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"

namespace Corvane { namespace EngineCore {

bool HUDCursor::Create( HUDCursor **ppOut )
{
    HUDCursor *p = Memory::New<HUDCursor>();
    if (ppOut) *ppOut = p;
    if (p == nullptr)
    {
        Log::Error(0, "Not enough memory to allocate HUDCursor");
        return false;
    }
    return true;
}

void HUDCursor::Release( )
{
    // Only a true result leads on to the delete, after which no member may be touched.
    if (!DropReference()) return;
    HUDCursor *p = this;
    Memory::Delete(p);
}

bool HUDCursor::Load( )
{
    String sPath;
    BuildSaveFilePath(sPath);
    return false;
}

bool HUDCursor::Save( )
{
    String sPath;
    File oFile;
    const bool bPath = BuildSaveFilePath(sPath);
    if (!bPath || !oFile.OpenForSave(sPath.GetSafeBuffer(), true, 0x100000))
    {
        // When no path could be built, the message names the cursor instead, so the log line still
        // identifies it.
        Log::WarningF(3, "Counld not save HUDCursor '%s'", (bPath ? sPath : sName).GetSafeBuffer());
        return false;
    }
    oFile.Close();
    return true;
}

bool HUDCursor::CreateFromFileANI( const String & )
{
    return false;
}

}} // namespace Corvane::EngineCore
