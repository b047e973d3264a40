/*
 * Keeps the text of an XML resource in one String and moves it between memory and the work file.
 * Create makes the object, holding one reference, and Release destroys it with the last one. Load
 * and Reload differ in what remains when no file can be read.
 */
#include "EngineCore/HighLevel/Xml/XMLTemplate.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/FileUtils.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"

namespace Corvane { namespace EngineCore {

XMLTemplate::XMLTemplate( ) : Resource(kTypeXMLTemplate)
{
    iFlags = kFlagSavable;
}

XMLTemplate::~XMLTemplate( )
{
    sText.Empty();
}

bool XMLTemplate::Create( XMLTemplate **ppOut )
{
    XMLTemplate *p = Memory::New<XMLTemplate>();
    if (ppOut) *ppOut = p;
    if (p == nullptr)
    {
        Log::Error(0, "Not enough memory to allocate XMLTemplate");
        return false;
    }
    return true;
}

void XMLTemplate::Release( )
{
    // The object is gone after the delete, so no member may be used past it.
    if (!DropReference()) return;
    XMLTemplate *p = this;
    Memory::Delete(p);
}

bool XMLTemplate::Load( )
{
    String sPath;
    // Without a work path there is nothing to read: the current text stays and the result is still
    // true.
    if (!BuildWorkFilePath(sPath)) return true;

    File oFile;
    if (oFile.OpenForLoad(sPath.GetSafeBuffer(), false, "", false, nullptr, false))
    {
        // The whole content as one text (the text-mode read of a string with no separators).
        sText.Empty();
        const uint32_t iSize = oFile.GetLength();
        if (iSize) sText.AddData(iSize, reinterpret_cast<const char *>(oFile.GetStream().GetData()));
        oFile.Close();
    }
    return true;
}

bool XMLTemplate::Reload( )
{
    // Emptied up front, so a file that cannot be opened leaves no text, whereas Load alone would
    // keep the old one.
    sText.Empty();
    return Load();
}

bool XMLTemplate::Save( )
{
    File oFile;
    if (!OpenForSave(oFile, false))
    {
        Log::WarningF(3, "Could not save XMLTemplate '%s'", sName.GetSafeBuffer());
        return false;
    }
    if (oFile.IsBinary())
    {
        const uint32_t iLength = sText.GetLength();
        // Binary files carry the length before the text, low byte first whatever the processor's
        // byte order: 300 is written as 2C 01 00 00.
        const uint8_t aLength[4] = { uint8_t(iLength), uint8_t(iLength >> 8), uint8_t(iLength >> 16), uint8_t(iLength >> 24) };
        oFile.WriteBuffer(aLength, 1, 4);
    }
    if (sText.GetLength()) oFile.WriteBuffer(sText.GetBuffer(), 1, sText.GetLength());
    oFile.Close();
    return true;
}

}} // namespace Corvane::EngineCore
