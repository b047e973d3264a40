#include "EngineCore/HighLevel/Xml/XMLDoc.h"
#include "EngineCore/HighLevel/Xml/XMLNodeStore.h"

#include <cstring>

namespace Corvane { namespace EngineCore {

XMLDoc::XMLDoc( )
{
    SetType(kTypeDocument);
    oParseInfo.ClearError();
}

XMLDoc::XMLDoc( const char *pName ) : XMLDoc()
{
    SetName(pName);
}

XMLDoc::XMLDoc( const XMLDoc &o ) : XMLDoc()
{
    *this = o;
}

XMLDoc::~XMLDoc( )
{
    // Nodes still held elsewhere keep the store alive: the document only drops its reference.
    Close();
    if (pNodeStore) pNodeStore->Release();
}

void XMLDoc::PrepareNodeStore( )
{
    // Without a store the nodes come from the heap, one by one.
    if (pNodeStore == nullptr) pNodeStore = XMLNodeStore::Create();
    else if (pNodeStore->IsIdle()) pNodeStore->Reset();
}

XMLDoc &XMLDoc::operator=( const XMLDoc &o )
{
    if (&o == this) return *this;
    Copy(&o);
    SetName(o.GetName());
    SetType(kTypeDocument);
    SetProgressMaxPosition(o.GetProgressMaxPosition());
    SetProgressPosition(o.GetProgressPosition());
    oParseInfo = o.oParseInfo;
    oParseInfo.pErrorPos = nullptr;                                 // pointed into the other's text
    pText = nullptr;
    pCurrent = nullptr;
    return *this;
}

void XMLDoc::Copy( const XMLDoc *pOther )
{
    Close();
    if (pOther == nullptr || pOther == this) return;
    PrepareNodeStore();
    for (uint32_t i = 0; i < pOther->GetChildCount(); ++i) AppendChildBranch(*pOther->GetChild(i), pNodeStore);
}

XMLNode *XMLDoc::RootElement( ) const
{
    for (uint32_t i = 0; i < GetChildCount(); ++i)
        if (GetChild(i)->GetType() == kTypeElement) return GetChild(i);
    return nullptr;
}

void XMLDoc::ReportProgress( const char *pAt )
{
    pCurrent = pAt;
    if (pText && pAt >= pText) SetProgressPosition(uint32_t(pAt - pText));
}

const char *XMLDoc::Parse( const char *pSource, ParseInfo *pInfo )
{
    if (pInfo == nullptr) pInfo = &oParseInfo;
    pInfo->ClearError();
    if (pSource == nullptr) pSource = "";
    pText = pSource;

    PrepareNodeStore();
    XMLNode *pRoot = NewNode(pNodeStore);
    if (pRoot == nullptr)
    {
        pInfo->SetError(ParseInfo::kErrorIncomplete, pSource, "Not enough memory.");
        pInfo->iErrorIndex = 0;
        return nullptr;
    }
    pRoot->pParent = this;
    const char *p = pRoot->Load(pSource, this, pInfo, 1);
    if (p == nullptr)
    {
        // Every failure leaves a report, also when the text simply stops inside the document.
        if (!pInfo->bError) pInfo->SetError(ParseInfo::kErrorIncomplete, pSource + std::strlen(pSource), "Unexpected end of text.");
        if (pInfo->pErrorPos) pInfo->iErrorIndex = int(pInfo->pErrorPos - pSource);
        Memory::Delete(pRoot);
        pText = nullptr;
        return nullptr;
    }
    // A node without a name (the text began with an end tag, or "<>") is discarded, as a nameless
    // child is: writing it would give "</>".
    if (pRoot->GetName().GetLength() == 0 || AppendChild(pRoot) == nullptr)
    {
        Memory::Delete(pRoot);
        pRoot = nullptr;                                            // a later node may reuse its address
    }

    // Instructions, comments, CDATA sections and declarations after the root element
    bool bEndsLoad = false;
    const char *q = LoadOtherNodes(p, bEndsLoad, this, pInfo);
    if (q == nullptr)
    {
        // A broken trailing node fails the parse as a whole: its error is recorded.
        if (pInfo->pErrorPos) pInfo->iErrorIndex = int(pInfo->pErrorPos - pSource);
        RemoveChild(pRoot);
        pText = nullptr;
        return nullptr;
    }
    p = q;

    SetProgressPosition(GetProgressMaxPosition());
    pText = nullptr;
    return p;
}

}} // namespace Corvane::EngineCore
