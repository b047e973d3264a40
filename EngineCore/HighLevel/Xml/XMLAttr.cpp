/*
 * Creates, destroys and writes attributes whose memory comes from a node store or from the heap.
 * Make notes the store in the attribute and Destroy reads it back, so the block returns to where
 * it came from. WriteXML appends to the caller's builder, and GetXML wraps it with a builder of
 * its own.
 */
#include "EngineCore/HighLevel/Xml/XMLAttr.h"
#include "EngineCore/HighLevel/Xml/DisplayOptions.h"
#include "EngineCore/HighLevel/Xml/XMLNodeStore.h"
#include "EngineCore/HighLevel/Xml/XMLTextBuilder.h"

namespace Corvane { namespace EngineCore {

namespace {
// The raw storage of an attribute made by Memory::New: freed as such once the attribute is gone.
struct AttrSlot { alignas(XMLAttr) unsigned char a[sizeof(XMLAttr)]; };
static_assert(sizeof(AttrSlot) == sizeof(XMLAttr), "the heap counts an attribute's size");
}

XMLAttr *XMLAttr::Make( XMLNodeStore *pIn )
{
    if (pIn == nullptr) return Memory::New<XMLAttr>();
    void *p = pIn->Allocate(sizeof(XMLAttr));
    if (p == nullptr) return nullptr;
    XMLAttr *pAttr = new (p) XMLAttr();
    pAttr->pStore = pIn;
    return pAttr;
}

void XMLAttr::Destroy( XMLAttr *p )
{
    // Read before the destructor ends the life of the field.
    XMLNodeStore *pIn = p->pStore;
    p->~XMLAttr();
    if (pIn) { pIn->Free(p, sizeof(XMLAttr)); return; }
    // Deleting a slot instead of an XMLAttr keeps Memory::Delete from coming back here through its
    // specialization.
    AttrSlot *pSlot = reinterpret_cast<AttrSlot *>(p);
    Memory::Delete(pSlot);
}

void XMLAttr::WriteXML( XMLTextBuilder &oText, const DisplayOptions &oOptions ) const
{
    if (sName.GetSize() <= 1 && sValue.GetSize() <= 1) return;
    oText.Append(sName);
    if (sValue.GetLength() == 0) { oText.Append("=\"\" ", 4); return; }
    oText.Append('=');
    oText.Append(oOptions.cQuotationMark);
    if (oOptions.bReferenceValue && oOptions.pEntityTable) oOptions.pEntityTable->Encode(sValue.GetBuffer(), sValue.GetLength(), oText);
    else oText.Append(sValue);
    oText.Append(oOptions.cQuotationMark);
    // This space separates the attribute from the next one.
    oText.Append(' ');
}

String XMLAttr::GetXML( const DisplayOptions *pOptions ) const
{
    XMLTextBuilder oText;
    WriteXML(oText, pOptions ? *pOptions : *DisplayOptions::GetDefault());
    String s;
    oText.ToString(s);
    return s;
}

}} // namespace Corvane::EngineCore
