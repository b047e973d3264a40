/*
 * Fills the held document from a string, a file, a stream or a template resource, and writes it
 * back out. The filling methods that get text hand it to CreateFromString, which empties the
 * document and parses. The dumping methods render through DumpText into an XMLTextBuilder, then
 * take the part that TrimmedRange selects. Only CreateFromResource and assignment replace the held
 * template, so filling from another source keeps the earlier one.
 */
#include "EngineCore/HighLevel/Xml/XMLObject.h"
#include "EngineCore/HighLevel/Xml/XMLTemplate.h"
#include "EngineCore/HighLevel/Xml/XMLTextBuilder.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/File.h"

#include <cstring>

namespace Corvane { namespace EngineCore {

// The member initialisers run first, so the assignment finds pTemplate null and has nothing to
// release.
XMLObject::XMLObject( const XMLObject &o )
{
    *this = o;
}

XMLObject &XMLObject::operator=( const XMLObject &o )
{
    if (&o == this) return *this;
    oDocument = o.oDocument;
    if (o.pTemplate) o.pTemplate->AddRef();
    if (pTemplate) pTemplate->Release();
    pTemplate = o.pTemplate;
    iStatus = o.iStatus;
    return *this;
}

XMLObject::~XMLObject( )
{
    oDocument.Empty();
    if (pTemplate) pTemplate->Release();
    pTemplate = nullptr;
}

bool XMLObject::CreateFromString( const char *pText )
{
    // Null or empty text returns before the document is touched; CreateFromFile and
    // CreateFromResource have emptied it themselves by then.
    if (pText == nullptr || *pText == 0) return false;
    oDocument.Empty();
    const size_t n = std::strlen(pText);
    // The progress limit is 32 bits wide, so longer texts are clamped: 5 GiB gives 0xFFFFFFFF,
    // where a plain cast would wrap to 1 GiB.
    oDocument.SetProgressMaxPosition(n > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(n));
    if (oDocument.Parse(pText, nullptr) != nullptr) return true;
    oDocument.Empty();
    return false;
}

bool XMLObject::CreateFromFile( const char *pPath )
{
    if (pPath == nullptr) return false;
    oDocument.Empty();
    File oFile;
    if (!oFile.OpenForLoad(pPath, false, " ", true, nullptr, false)) return false;
    const uint32_t iSize = oFile.GetLength();
    if (iSize == 0) return false;
    oDocument.SetProgressMaxPosition(iSize);
    String sText;
    // CreateFromString measures its text with strlen, so the raw bytes go through a String, which
    // adds the terminator. A zero byte inside the file ends the parsed text there.
    sText.AddData(iSize, reinterpret_cast<const char *>(oFile.GetStream().GetData()));
    oFile.Close();
    return CreateFromString(sText.GetBuffer());
}

bool XMLObject::CreateFromResource( const Resource *pResource )
{
    oDocument.Empty();
    if (pResource == nullptr || pResource->GetType() != Resource::kTypeXMLTemplate) return false;
    // Only the XML template class carries type 6.
    XMLTemplate *pNew = const_cast<XMLTemplate *>(static_cast<const XMLTemplate *>(pResource));
    // The reference is taken before the old one is dropped: when the same template is passed again
    // and this object is its last holder, releasing first would destroy it. The template stays
    // held even if the parse below fails.
    pNew->AddRef();
    if (pTemplate) pTemplate->Release();
    pTemplate = pNew;
    return CreateFromString(pTemplate->GetText().GetBuffer());
}

bool XMLObject::Load( File &oFile )
{
    Buffer &oStream = oFile.GetStream();
    if (oStream.GetDataSize() == 0)
    {
        oDocument.Empty();
        return true;
    }
    String sText;
    sText.AddData(oStream.GetDataSize(), reinterpret_cast<const char *>(oStream.GetData()));
    return CreateFromString(sText.GetBuffer());
}

// The text of the document with the default layout, spaces, CR and LF trimmed at both ends.
static bool DumpText( const XMLDoc &oDocument, XMLTextBuilder &oText )
{
    if (oDocument.Error()) return false;
    oDocument.WriteXML(oText, *DisplayOptions::GetDefault(), DisplayOptions::GetDefault()->iTabBase);
    return !oText.HasFailed();
}

// Narrows the range without copying, and pStart points into the builder's block, so it is valid
// only while the builder keeps that block. Tabs are not trimmed. For "\r\n<a/>\n" the length goes
// from 7 to 5, then 4, with the start at offset 2. With no text, n is 0 and pStart is not read.
static void TrimmedRange( const XMLTextBuilder &oText, const char *&pStart, uint32_t &n )
{
    auto IsTrimmed = []( char c ) { return c == ' ' || c == '\r' || c == '\n'; };
    pStart = oText.GetData();
    n = oText.GetLength();
    while (n && IsTrimmed(*pStart)) { ++pStart; --n; }
    while (n && IsTrimmed(pStart[n - 1])) --n;
}

bool XMLObject::DumpToString( String &sOut ) const
{
    XMLTextBuilder oText;
    if (!DumpText(oDocument, oText)) return false;
    const char *p;
    uint32_t n;
    TrimmedRange(oText, p, n);
    // The builder's block becomes the text: no copy of the document.
    if (!oText.ToString(sOut, uint32_t(p - oText.GetData()), n)) sOut.Empty();
    return true;
}

bool XMLObject::DumpToBuffer( Buffer &oBuffer ) const
{
    XMLTextBuilder oText;
    if (!DumpText(oDocument, oText)) return false;
    const char *p;
    uint32_t n;
    TrimmedRange(oText, p, n);
    // A range trimmed to nothing counts as success and leaves the buffer as it was.
    return n == 0 || oBuffer.AddData(n, p);
}

bool XMLObject::DumpToFile( const char *pPath ) const
{
    // The text is made before the file is opened: a document that cannot be dumped never
    // replaces the file.
    XMLTextBuilder oText;
    if (pPath == nullptr || !DumpText(oDocument, oText)) return false;
    const char *p;
    uint32_t n;
    TrimmedRange(oText, p, n);
    File oFile;
    if (!oFile.OpenForSave(pPath, false, 0x100000)) return false;
    if (n && !oFile.GetStream().AddData(n, p)) return false;
    oFile.Close();
    return true;
}

bool XMLObject::Save( File &oFile ) const
{
    return DumpToBuffer(oFile.GetStream());
}

}} // namespace Corvane::EngineCore
