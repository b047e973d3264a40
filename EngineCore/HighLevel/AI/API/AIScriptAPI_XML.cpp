/*
 * Gives scripts an XML document package: documents are built or parsed from a text or a resource,
 * walked, edited, sent and received. The operations on AIScriptAPI_XML accept null and know
 * nothing of the calling language; two thin layers, one for Lua and one for native callbacks, read
 * handles and texts and push the results. Scripts hold handles to nodes and attributes that a
 * document owns, so code that destroys content first makes the current AIStack forget those
 * handles. Receiving takes two steps: Receive starts the download, and polling GetReceiveStatus
 * parses it once it is complete.
 */
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_XML.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIPaths.h"
#include "EngineCore/HighLevel/AI/Native/NativeArgs.h"
#include "EngineCore/HighLevel/AI/Native/NativeResults.h"
#include "EngineCore/HighLevel/Xml/XMLObject.h"
#include "EngineCore/HighLevel/Xml/XMLTemplate.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/FileUtils.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"

#include <lua.hpp>

#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

constexpr int kLogNetwork = 102;

// Nodes and attributes about to be destroyed: entries naming them die first
void ForgetBranch( const XMLNode *p )
{
    // With no current stack there are no handles to forget here, and the caller goes on to destroy
    // the branch.
    if (AIStack *pStack = ScriptAPICall::GetCurrentAIStack()) pStack->ForgetXMLBranchHandles(p);
}

// Goes through the top-level children only; each call covers the branch below that child. The
// document node itself is left out, as the callers refill the same document.
void ForgetContent( const XMLNode &oDocument )
{
    for (uint32_t i = 0; i < oDocument.GetChildCount(); ++i) ForgetBranch(oDocument.GetChild(i));
}

// An attribute has no branch below it, so a single pointer is forgotten. HasValueHandles spares
// the search when the stack holds no such entries.
void ForgetAttribute( const XMLAttr *p )
{
    AIStack *pStack = ScriptAPICall::GetCurrentAIStack();
    if (pStack && p && pStack->HasValueHandles()) pStack->ForgetTemporaryHandles(p);
}

// An edited document no longer carries the error of its last parse
void Edited( XMLNode *p )
{
    while (p && p->Parent()) p = p->Parent();
    // The climb ends at the topmost node. The type test is what makes the cast valid: a branch
    // whose top is not a document carries no error to clear.
    if (p && p->GetType() == XMLNode::kTypeDocument) static_cast<XMLDoc *>(p)->ClearError();
}

// Keeps a document from being left without an element to start from. It acts only on a document
// with neither children nor a value, so it must run after the old content is gone or the new text
// parsed, and it does nothing to a document that already has content.
void AddRootElement( XMLObject *p )
{
    XMLDoc &d = p->GetDocument();
    if (!d.HasChildren() && !d.HasValue()) d.AppendChild("xml", nullptr);
}

// The place of a new child: before the first, after child i, or at the end (null reference)
XMLNode *InsertAt( XMLNode *p, uint32_t i, XMLNode *pNew )
{
    // With children A, B, C and a new N: 0 gives N A B C, 1 gives A B N C, 2 gives A B C N, and 3
    // or more also gives A B C N. An empty p has no first child to insert before, so even 0
    // appends.
    const uint32_t n = p->GetChildCount();
    if (i == 0 && n > 0) return p->InsertBeforeChild(p->FirstChild(), pNew);
    if (i != 0 && i < n) return p->InsertAfterChild(p->GetChild(i), pNew);
    return p->AppendChild(pNew);
}

// Same positions as InsertAt, through the overloads that take a const reference: oBranch stays
// where it is, and the node returned is the copy now in p.
XMLNode *InsertBranchAt( XMLNode *p, uint32_t i, const XMLNode &oBranch )
{
    const uint32_t n = p->GetChildCount();
    if (i == 0 && n > 0) return p->InsertBeforeChild(p->FirstChild(), oBranch);
    if (i != 0 && i < n) return p->InsertAfterChild(p->GetChild(i), oBranch);
    return p->AppendChild(oBranch);
}

// The pointer is borrowed from s, so it must be used before the name or value it came from changes
// or is destroyed.
const char *Text( const String &s )
{
    return s.GetSafeBuffer();
}

} // namespace

// Documents ---------------------------------------------------------------------------------------

XMLObject *AIScriptAPI_XML::NewInstance( )
{
    // Ownership goes to the caller. The bindings pass it on to the stack with an owned handle, or
    // give the document back to DeleteInstance if that does not work.
    XMLObject *p = Memory::New<XMLObject>();
    if (p) AddRootElement(p);
    return p;
}

// Null is accepted because the NewInstance callbacks also come here when no document was made.
void AIScriptAPI_XML::DeleteInstance( XMLObject *p )
{
    if (p) Memory::Delete(p);
}

void AIScriptAPI_XML::Empty( XMLObject *p )
{
    if (p == nullptr) return;
    // The order matters: handles are forgotten while the nodes still exist, then the nodes go, and
    // the root is added last because AddRootElement skips a document that has children.
    ForgetContent(p->GetDocument());
    p->Empty();
    p->GetDocument().ClearError();
    AddRootElement(p);
}

bool AIScriptAPI_XML::CreateFromString( XMLObject *p, const char *pText )
{
    // A null or empty text is refused before anything is touched, so the old content and the
    // handles to it stay valid.
    if (p == nullptr || pText == nullptr || *pText == 0) return false;
    // From here on the old content is given up, whether the parse succeeds or not.
    ForgetContent(p->GetDocument());
    const bool bOK = p->CreateFromString(pText);
    // After a failed parse the document's error is kept. The root is ensured in both cases, so a
    // parse that left nothing behind still gives a document with an "xml" element.
    if (bOK) p->GetDocument().ClearError();
    AddRootElement(p);
    return bOK;
}

bool AIScriptAPI_XML::CreateFromResource( XMLObject *p, const String &sName )
{
    if (p == nullptr) return false;
    const AIInstance *pRunning = AIInstance::GetRunningInstance();
    const AIModel *pModel = pRunning ? pRunning->GetModel() : nullptr;
    // Starts as the plain name, which is what gets looked up when no instance is running, it has
    // no model, or the model has no Lua namespaces.
    String sResolved = sName;
    if (pModel && pModel->GetLuaNamespaceCount() > 0) ScriptAPICall::ResolveAIModelResourceName(sResolved, sName, pModel);
    ResourceFactory *f = Kernel::GetInstance()->pResourceFactory;
    Resource *r = f ? f->GetResource(Resource::kTypeXMLTemplate, sResolved) : nullptr;
    // A template whose file is missing loads as an empty text: found nothing, the document stays
    if (r == nullptr) return false;
    // The type is tested first, as the cast to XMLTemplate depends on it. Both refusals release
    // the resource and leave the document and its handles as they were.
    if (r->GetType() != Resource::kTypeXMLTemplate || static_cast<XMLTemplate *>(r)->GetText().IsEmpty())
    {
        r->Release();
        return false;
    }
    // Only now, with a usable template in hand, is the old content given up.
    ForgetContent(p->GetDocument());
    const bool bOK = p->CreateFromResource(r);
    // Ends the use of the resource taken with GetResource, on success and failure alike; every
    // return after a successful lookup needs this release.
    r->Release();
    if (bOK) p->GetDocument().ClearError();
    AddRootElement(p);
    return bOK;
}

void AIScriptAPI_XML::Copy( XMLObject *pTo, const XMLObject *pFrom )
{
    // Copying a document onto itself would change nothing, yet ForgetContent would still drop the
    // script's handles to its nodes; returning early keeps them.
    if (pTo == nullptr || pFrom == nullptr || pTo == pFrom) return;
    ForgetContent(pTo->GetDocument());
    pTo->GetDocument().Copy(&pFrom->GetDocument());
    // The target reports no parse error afterwards, whatever either document reported before.
    pTo->GetDocument().ClearError();
}

XMLNode *AIScriptAPI_XML::GetRootElement( const XMLObject *p )
{
    return p ? p->GetDocument().RootElement() : nullptr;
}

// The text is trimmed at its ends only, of line breaks and spaces, so what lies between the first
// and last tag keeps its layout. Tabs are not in the trimmed set.
String AIScriptAPI_XML::ToString( const XMLNode *p )
{
    if (p == nullptr) return String();
    String s = p->GetXML(nullptr);
    s.TrimLeft("\r\n ");
    s.TrimRight("\r\n ");
    return s;
}

// Elements ----------------------------------------------------------------------------------------

const char *AIScriptAPI_XML::GetElementName( const XMLNode *p )     { return p ? Text(p->GetName()) : ""; }
const char *AIScriptAPI_XML::GetElementValue( const XMLNode *p )    { return p ? Text(p->GetValue()) : ""; }
uint32_t AIScriptAPI_XML::GetElementChildCount( const XMLNode *p )  { return p ? p->GetChildCount() : 0; }
XMLNode *AIScriptAPI_XML::GetElementChildAt( const XMLNode *p, uint32_t i ) { return p ? p->GetChild(i) : nullptr; }

void AIScriptAPI_XML::SetElementName( XMLNode *p, const char *pName )
{
    if (p == nullptr) return;
    // A null text is stored as "", so a missing name clears the old one instead of being ignored.
    p->SetName(pName ? pName : "");
    Edited(p);
}

void AIScriptAPI_XML::SetElementValue( XMLNode *p, const char *pValue )
{
    if (p == nullptr) return;
    p->SetValue(pValue ? pValue : "");
    Edited(p);
}

// The root element's parent is the document node, which is not an element. It is reported as null,
// so a script walking upwards stops at the root and never gets an element handle to the document.
XMLNode *AIScriptAPI_XML::GetElementParent( const XMLNode *p )
{
    XMLNode *pParent = p ? p->Parent() : nullptr;
    return (pParent && pParent->GetType() == XMLNode::kTypeElement) ? pParent : nullptr;
}

// A null pName means any name, which lets one function serve both the plain and the WithName
// callbacks.
XMLNode *AIScriptAPI_XML::GetElementFirstChild( const XMLNode *p, const char *pName )
{
    return p ? p->FirstChildElement(pName) : nullptr;
}

// Continues the walk begun by GetElementFirstChild. Passing the same pName to both visits just the
// children of that name, until null ends the loop.
XMLNode *AIScriptAPI_XML::GetElementNextSibling( const XMLNode *p, const char *pName )
{
    return p ? p->NextSiblingElement(pName) : nullptr;
}

XMLNode *AIScriptAPI_XML::AppendElementChild( XMLNode *p, const char *pName, const char *pValue )
{
    if (p == nullptr) return nullptr;
    XMLNode *pNew = p->AppendChild(pName ? pName : "", pValue ? pValue : "");
    // When the node refuses the child, nothing was edited, so the document's parse error is left
    // in place and the script gets null.
    if (pNew) Edited(p);
    return pNew;
}

XMLNode *AIScriptAPI_XML::InsertElementChildAt( XMLNode *p, uint32_t i, const char *pName, const char *pValue )
{
    // An element that holds a value takes no inserted child. Testing this before CreateNode means
    // there is nothing to clean up on this path.
    if (p == nullptr || p->HasValue()) return nullptr;
    XMLNode *pNew = XMLNode::CreateNode(pName ? pName : "", pValue ? pValue : "");
    if (pNew == nullptr) return nullptr;
    // Until it is attached the new node belongs to this function, so a refused insert has to
    // delete it. Once attached it belongs to p.
    if (InsertAt(p, i, pNew) == nullptr) { Memory::Delete(pNew); return nullptr; }
    Edited(p);
    return pNew;
}

// The copy is made before it is attached, so a branch holding p copies as it was.
XMLNode *AIScriptAPI_XML::AppendElementChildElement( XMLNode *p, const XMLNode *pBranch )
{
    if (p == nullptr || pBranch == nullptr) return nullptr;
    XMLNode *pNew = p->AppendChild(*pBranch);
    if (pNew) Edited(p);
    return pNew;
}

XMLNode *AIScriptAPI_XML::InsertElementChildElementAt( XMLNode *p, uint32_t i, const XMLNode *pBranch )
{
    if (p == nullptr || pBranch == nullptr) return nullptr;
    // InsertBranchAt makes the copy itself, so on failure there is no node here to delete, unlike
    // in InsertElementChildAt.
    XMLNode *pNew = InsertBranchAt(p, i, *pBranch);
    if (pNew) Edited(p);
    return pNew;
}

void AIScriptAPI_XML::RemoveElementChildAt( XMLNode *p, uint32_t i )
{
    // The bounds test comes first, so that ForgetBranch is given a real child. The handles must go
    // before RemoveChildAt, after which the pointer can no longer be used.
    if (p == nullptr || i >= p->GetChildCount()) return;
    ForgetBranch(p->GetChild(i));
    p->RemoveChildAt(i);
    Edited(p);
}

void AIScriptAPI_XML::RemoveElementChild( XMLNode *p, XMLNode *pChild )
{
    // A node that Find does not locate in p is ignored, and its handles stay valid. Without this
    // test, handles would be forgotten for a node that is not removed.
    if (p == nullptr || pChild == nullptr || p->Find(pChild) < 0) return;
    ForgetBranch(pChild);
    p->RemoveChild(pChild);
    Edited(p);
}

// Attributes --------------------------------------------------------------------------------------

uint32_t AIScriptAPI_XML::GetElementAttributeCount( const XMLNode *p )          { return p ? p->GetAttrCount() : 0; }
XMLAttr *AIScriptAPI_XML::GetElementAttributeAt( const XMLNode *p, uint32_t i ) { return p ? p->GetAttr(i) : nullptr; }
const char *AIScriptAPI_XML::GetAttributeName( const XMLAttr *p )               { return p ? Text(p->GetName()) : ""; }
const char *AIScriptAPI_XML::GetAttributeValue( const XMLAttr *p )              { return p ? Text(p->GetValue()) : ""; }

XMLAttr *AIScriptAPI_XML::GetElementAttributeWithName( const XMLNode *p, const char *pName )
{
    // Here a null name finds nothing, whereas in the element walks a null name matches any
    // element.
    return (p && pName) ? p->GetAttr(pName) : nullptr;
}

XMLAttr *AIScriptAPI_XML::AppendElementAttribute( XMLNode *p, const char *pName, const char *pValue )
{
    if (p == nullptr) return nullptr;
    XMLAttr *pNew = p->AppendAttr(pName ? pName : "", pValue ? pValue : "");
    if (pNew) Edited(p);
    return pNew;
}

void AIScriptAPI_XML::RemoveElementAttributeAt( XMLNode *p, uint32_t i )
{
    if (p == nullptr || i >= p->GetAttrCount()) return;
    // The pointer is what identifies the handles, so it is fetched and forgotten before
    // RemoveAttrAt destroys the attribute.
    ForgetAttribute(p->GetAttr(i));
    p->RemoveAttrAt(i);
    Edited(p);
}

void AIScriptAPI_XML::RemoveElementAttribute( XMLNode *p, XMLAttr *pAttr )
{
    if (p == nullptr || pAttr == nullptr) return;
    // Searches by identity, not by name, so of two attributes with equal names the one the handle
    // stands for is removed. An attribute of another element is not found and nothing happens. The
    // removal goes through the index version, which also forgets handles and clears the error, and
    // the loop must end there because pAttr is gone.
    for (uint32_t i = 0; i < p->GetAttrCount(); ++i)
    {
        if (p->GetAttr(i) != pAttr) continue;
        RemoveElementAttributeAt(p, i);
        return;
    }
}

// The attribute's element is not known here: the document's parse error stays until an element edit.
void AIScriptAPI_XML::SetAttributeName( XMLAttr *p, const char *pName )     { if (p) p->SetName(pName ? pName : ""); }
void AIScriptAPI_XML::SetAttributeValue( XMLAttr *p, const char *pValue )   { if (p) p->SetValue(pValue ? pValue : ""); }

// Send and receive --------------------------------------------------------------------------------

String AIScriptAPI_XML::GetTemporaryFileName( const XMLObject *p )
{
    // The name is built from the document's address, so sending, receiving and both status calls
    // arrive at the same file without storing its name, and two live documents never share one. A
    // send and a receive on the same document do share it, so they should not overlap.
    String s;
    s.Format("%s/%p.xml", "Corvane@@Cache@@Temp", static_cast<const void *>(p));
    return s;
}

bool AIScriptAPI_XML::IsAllowedURI( const String &sURI, bool bRead )
{
    // Receiving asks for the read check and sending for the write check, so a URI may pass for one
    // direction and not for the other.
    return ScriptAPIPaths::CheckURI(sURI, bRead ? ScriptAPIPaths::kRead : ScriptAPIPaths::kWrite);
}

bool AIScriptAPI_XML::Send( XMLObject *p, const String &sURI )
{
    if (p == nullptr || !IsAllowedURI(sURI)) return false;
    const String sName = GetTemporaryFileName(p);
    Buffer oBuffer;
    // The document is written out at this moment; edits made after Send returns do not change what
    // is sent.
    p->DumpToBuffer(oBuffer);
    Kernel &k = *Kernel::GetInstance();
    if (!k.CreateCacheFile(sName, oBuffer)) return false;
    // True means the sending was accepted, not that it is finished. GetSendStatus reports how it
    // goes.
    return k.SendCacheFile(sName, sURI);
}

bool AIScriptAPI_XML::Receive( XMLObject *p, const String &sURI, const String &sPostData )
{
    if (p == nullptr || !IsAllowedURI(sURI, true)) return false;
    const String sName = GetTemporaryFileName(p);
    Kernel &k = *Kernel::GetInstance();
    // The old file goes first, so that a later status poll does not take an earlier download for
    // this one.
    k.DeleteCacheFile(sName);
    // Zero marks the result as open again. Without it GetReceiveStatus would keep returning the
    // outcome of the previous receive and never parse the new file.
    p->SetStatus(0);
    if (!k.CreateCacheFile(sName, Buffer())) return false;
    k.AddCacheFile(sName, sURI, sPostData, false);
    // True means the download was requested. The document keeps its old content, and handles to it
    // stay valid, until GetReceiveStatus sees the file complete.
    return true;
}

float AIScriptAPI_XML::GetSendStatus( const XMLObject *p )
{
    return p ? Kernel::GetInstance()->GetCacheFileSendStatus(GetTemporaryFileName(p)) : -1.0f;
}

// The first call that sees the download complete parses it, once; the result is kept in the
// document's status byte until the next receive.
float AIScriptAPI_XML::GetReceiveStatus( XMLObject *p )
{
    if (p == nullptr) return -1.0f;
    // A stored result, 1 or -3, is returned without parsing again, so edits made since the first
    // successful poll are not overwritten.
    if (p->GetStatus() != 0) return float(p->GetStatus());
    const String sName = GetTemporaryFileName(p);
    Kernel &k = *Kernel::GetInstance();
    const float fStatus = k.GetCacheFileStatus(sName);
    // Any value but exactly 1 is handed on as the Kernel gave it: at 0.5 the script gets 0.5 and
    // the document is untouched, at 1 the parse below runs.
    if (fStatus != 1.0f) return fStatus;
    // Handles are dropped only now, because the old content stays in use while the download runs.
    ForgetContent(p->GetDocument());
    float fResult = 1.0f;
    if (p->CreateFromFile(sName.GetSafeBuffer()))
    {
        p->GetDocument().ClearError();
        p->SetStatus(1);
    }
    else
    {
        // The error is left in the document on this path, so it can still be read after the
        // warning is logged.
        const XMLDoc &d = p->GetDocument();
        Log::WarningF(kLogNetwork, "Parse XML failed : %s", d.Error() ? d.ErrorDesc() : "unknown error");
        p->SetStatus(-3);
        fResult = -3.0f;
    }
    // Must follow the parse, which reads this file. From now on the status kept in the document
    // answers the polls, so the file is no longer needed.
    k.DeleteCacheFile(sName);
    return fResult;
}

// Lua binding -------------------------------------------------------------------------------------

namespace {

using namespace ScriptAPICall;
// The callbacks below bear the same names as the operations they bind, so the operations are
// reached through X::; an unqualified name would mean the callback.
typedef AIScriptAPI_XML X;

// The kind passed to ReadHandle is what the cast relies on, so the two must change together. A
// null result is passed on, since the operations accept it.
XMLObject *Document( lua_State *L, int i )  { return static_cast<XMLObject *>(ReadHandle(L, i, AIStack::kHandleXMLObject)); }
XMLNode *Element( lua_State *L, int i )     { return static_cast<XMLNode *>(ReadHandle(L, i, AIStack::kHandleXMLElement)); }
XMLAttr *Attribute( lua_State *L, int i )   { return static_cast<XMLAttr *>(ReadHandle(L, i, AIStack::kHandleXMLAttribute)); }

// A missing element becomes nil, which a script can test for. One value is pushed either way, so
// the count returned is always 1.
int PushElement( lua_State *L, XMLNode *p )
{
    if (p) PushHandle(L, AIStack::kHandleXMLElement, p);
    else   PushNil(L);
    return 1;
}

int PushAttribute( lua_State *L, XMLAttr *p )
{
    if (p) PushHandle(L, AIStack::kHandleXMLAttribute, p);
    else   PushNil(L);
    return 1;
}

// Lua takes the return value of a callback as the number of results it pushed; the setters push
// none.
int Done( lua_State * )                     { return 0; }
int PushTextResult( lua_State *L, const char *p ) { PushText(L, p); return 1; }

int GetRootElement( lua_State *L )          { return PushElement(L, X::GetRootElement(Document(L, 1))); }
int GetElementName( lua_State *L )          { return PushTextResult(L, X::GetElementName(Element(L, 1))); }
int SetElementName( lua_State *L )          { X::SetElementName(Element(L, 1), ReadText(L, 2)); return Done(L); }
int GetElementValue( lua_State *L )         { return PushTextResult(L, X::GetElementValue(Element(L, 1))); }
int SetElementValue( lua_State *L )         { X::SetElementValue(Element(L, 1), ReadText(L, 2)); return Done(L); }
int GetElementChildCount( lua_State *L )    { PushUnsigned(L, X::GetElementChildCount(Element(L, 1))); return 1; }
// C++ leaves the order in which call arguments are evaluated open. Reading the element into a
// local first fixes it: argument 1, then argument 2.
int GetElementChildAt( lua_State *L )       { XMLNode *p = Element(L, 1); return PushElement(L, X::GetElementChildAt(p, ReadIndex(L, 2))); }
int GetElementAttributeCount( lua_State *L ) { PushUnsigned(L, X::GetElementAttributeCount(Element(L, 1))); return 1; }
int GetElementAttributeAt( lua_State *L )   { XMLNode *p = Element(L, 1); return PushAttribute(L, X::GetElementAttributeAt(p, ReadIndex(L, 2))); }
int GetElementParent( lua_State *L )        { return PushElement(L, X::GetElementParent(Element(L, 1))); }
int GetElementFirstChild( lua_State *L )    { return PushElement(L, X::GetElementFirstChild(Element(L, 1), nullptr)); }
int GetElementNextSibling( lua_State *L )   { return PushElement(L, X::GetElementNextSibling(Element(L, 1), nullptr)); }
int GetAttributeName( lua_State *L )        { return PushTextResult(L, X::GetAttributeName(Attribute(L, 1))); }
int SetAttributeName( lua_State *L )        { X::SetAttributeName(Attribute(L, 1), ReadText(L, 2)); return Done(L); }
int GetAttributeValue( lua_State *L )       { return PushTextResult(L, X::GetAttributeValue(Attribute(L, 1))); }
int SetAttributeValue( lua_State *L )       { X::SetAttributeValue(Attribute(L, 1), ReadText(L, 2)); return Done(L); }
int Empty( lua_State *L )                   { X::Empty(Document(L, 1)); return Done(L); }
// Takes an element handle, not a document; a script passes the root element to get the text of the
// whole tree.
int ToString( lua_State *L )                { PushString(L, X::ToString(Element(L, 1))); return 1; }
int GetSendStatus( lua_State *L )           { PushNumber(L, X::GetSendStatus(Document(L, 1))); return 1; }
// This getter can change the document: the poll that finds the download complete replaces the
// content, so element handles taken before it may be gone afterwards.
int GetReceiveStatus( lua_State *L )        { PushNumber(L, X::GetReceiveStatus(Document(L, 1))); return 1; }
// The first argument is the target, the second the source.
int Copy( lua_State *L )                    { X::Copy(Document(L, 1), Document(L, 2)); return Done(L); }

int GetElementAttributeWithName( lua_State *L )
{
    XMLNode *p = Element(L, 1);
    return PushAttribute(L, X::GetElementAttributeWithName(p, ReadText(L, 2)));
}

int GetElementFirstChildWithName( lua_State *L )
{
    XMLNode *p = Element(L, 1);
    // If the second argument gives no text the name is null, and the call behaves like
    // GetElementFirstChild without a name.
    return PushElement(L, X::GetElementFirstChild(p, ReadText(L, 2)));
}

int GetElementNextSiblingWithName( lua_State *L )
{
    XMLNode *p = Element(L, 1);
    return PushElement(L, X::GetElementNextSibling(p, ReadText(L, 2)));
}

int AppendElementChild( lua_State *L )
{
    XMLNode *p = Element(L, 1);
    const char *pName = ReadText(L, 2);
    return PushElement(L, X::AppendElementChild(p, pName, ReadText(L, 3)));
}

int InsertElementChildAt( lua_State *L )
{
    XMLNode *p = Element(L, 1);
    const uint32_t i = ReadIndex(L, 2);
    const char *pName = ReadText(L, 3);
    return PushElement(L, X::InsertElementChildAt(p, i, pName, ReadText(L, 4)));
}

int AppendElementChildElement( lua_State *L )
{
    XMLNode *p = Element(L, 1);
    return PushElement(L, X::AppendElementChildElement(p, Element(L, 2)));
}

int InsertElementChildElementAt( lua_State *L )
{
    XMLNode *p = Element(L, 1);
    const uint32_t i = ReadIndex(L, 2);
    return PushElement(L, X::InsertElementChildElementAt(p, i, Element(L, 3)));
}

int RemoveElementChildAt( lua_State *L )
{
    XMLNode *p = Element(L, 1);
    X::RemoveElementChildAt(p, ReadIndex(L, 2));
    return Done(L);
}

int RemoveElementChild( lua_State *L )
{
    XMLNode *p = Element(L, 1);
    X::RemoveElementChild(p, Element(L, 2));
    return Done(L);
}

int AppendElementAttribute( lua_State *L )
{
    XMLNode *p = Element(L, 1);
    const char *pName = ReadText(L, 2);
    return PushAttribute(L, X::AppendElementAttribute(p, pName, ReadText(L, 3)));
}

int RemoveElementAttributeAt( lua_State *L )
{
    XMLNode *p = Element(L, 1);
    X::RemoveElementAttributeAt(p, ReadIndex(L, 2));
    return Done(L);
}

int RemoveElementAttribute( lua_State *L )
{
    XMLNode *p = Element(L, 1);
    X::RemoveElementAttribute(p, Attribute(L, 2));
    return Done(L);
}

int CreateFromString( lua_State *L )
{
    XMLObject *p = Document(L, 1);
    PushBoolean(L, X::CreateFromString(p, ReadText(L, 2)));
    return 1;
}

int CreateFromResource( lua_State *L )
{
    XMLObject *p = Document(L, 1);
    const char *pName = ReadText(L, 2);
    // The name is tested before a String is built from it; an argument that gives no text results
    // in false and leaves the document alone.
    PushBoolean(L, pName && X::CreateFromResource(p, String(pName)));
    return 1;
}

int Send( lua_State *L )
{
    XMLObject *p = Document(L, 1);
    const char *pURI = ReadText(L, 2);
    PushBoolean(L, pURI && X::Send(p, String(pURI)));
    return 1;
}

// The post data only when a third argument is a text
int Receive( lua_State *L )
{
    XMLObject *p = Document(L, 1);
    const char *pURI = ReadText(L, 2);
    // lua_gettop gives the number of arguments passed, so an omitted third argument is never read.
    // Without post data Receive gets "".
    const char *pPost = lua_gettop(L) >= 3 ? ReadText(L, 3) : nullptr;
    PushBoolean(L, pURI && X::Receive(p, String(pURI), String(pPost ? pPost : "")));
    return 1;
}

int NewInstance( lua_State *L )
{
    XMLObject *p = GetCurrentAIStack() ? X::NewInstance() : nullptr;
    // On success the stack owns the document. On failure it still belongs to this function and is
    // deleted here, p being null if there was no stack or no memory.
    if (!PushOwnedHandle(L, AIStack::kHandleXMLObject, p)) X::DeleteInstance(p);
    return 1;
}

} // namespace

// Native binding ----------------------------------------------------------------------------------

namespace {

// The unnamed namespace is the same one as above, reopened. Repeating a typedef for the same type
// is allowed, and the readers below are overloads of the Lua ones, told apart by their parameters.
typedef AIScriptAPI_XML X;
typedef VLMX::AIVariable Value;

// Native arguments count from 0, Lua ones from 1: Element(a, 0) here matches Element(L, 1) there.
XMLObject *Document( const NativeArgs &a, uint32_t k )  { return static_cast<XMLObject *>(a.ReadHandle(k, AIStack::kHandleXMLObject)); }
XMLNode *Element( const NativeArgs &a, uint32_t k )     { return static_cast<XMLNode *>(a.ReadHandle(k, AIStack::kHandleXMLElement)); }
XMLAttr *Attribute( const NativeArgs &a, uint32_t k )   { return static_cast<XMLAttr *>(a.ReadHandle(k, AIStack::kHandleXMLAttribute)); }
// Uses GetBuffer, not GetSafeBuffer, so that an argument without a text can arrive as null. The
// callbacks and operations rely on that null to tell a missing text from an empty one.
const char *Text( const NativeArgs &a, uint32_t k )     { return a.ReadText(k).GetBuffer(); }

// Shapes of the callbacks: each reads its arguments, calls its operation and writes its result
template<XMLNode *(*Operation)( const XMLObject * )> int NativeDocumentElement( int argc, const Value *args, Value *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    // A null element goes straight to PushHandle; there is no separate nil branch as in the Lua
    // PushElement.
    r.PushHandle(AIStack::kHandleXMLElement, Operation(Document(a, 0)));
    return r.GetCount();
}

// The operation is a template argument, so each use becomes a plain function with the callback
// signature, and one body serves both names and values.
template<const char *(*Operation)( const XMLNode * )> int NativeElementText( int argc, const Value *args, Value *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    r.PushText(Operation(Element(a, 0)));
    return r.GetCount();
}

// Writes no result, so the results array stays unnamed and the count returned is 0.
template<void (*Operation)( XMLNode *, const char * )> int NativeSetElementText( int argc, const Value *args, Value * )
{
    const NativeArgs a(argc, args);
    Operation(Element(a, 0), Text(a, 1));
    return 0;
}

template<uint32_t (*Operation)( const XMLNode * )> int NativeElementCount( int argc, const Value *args, Value *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    r.PushUnsigned(Operation(Element(a, 0)));
    return r.GetCount();
}

int NativeGetElementChildAt( int argc, const Value *args, Value *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    r.PushHandle(AIStack::kHandleXMLElement, X::GetElementChildAt(Element(a, 0), a.ReadIndex(1)));
    return r.GetCount();
}

int NativeGetElementAttributeAt( int argc, const Value *args, Value *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    r.PushHandle(AIStack::kHandleXMLAttribute, X::GetElementAttributeAt(Element(a, 0), a.ReadIndex(1)));
    return r.GetCount();
}

int NativeGetElementAttributeWithName( int argc, const Value *args, Value *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    r.PushHandle(AIStack::kHandleXMLAttribute, X::GetElementAttributeWithName(Element(a, 0), Text(a, 1)));
    return r.GetCount();
}

// Written out because its operation takes just an element and returns one, a signature that none
// of the templates here accepts.
int NativeGetElementParent( int argc, const Value *args, Value *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    r.PushHandle(AIStack::kHandleXMLElement, X::GetElementParent(Element(a, 0)));
    return r.GetCount();
}

// The walks: a name from the second argument when bNamed (a value that gives no text: any name)
template<XMLNode *(*Operation)( const XMLNode *, const char * ), bool bNamed> int NativeWalk( int argc, const Value *args, Value *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    // Without bNamed the second argument is not read at all, so an extra argument from the script
    // has no effect on the walk.
    r.PushHandle(AIStack::kHandleXMLElement, Operation(Element(a, 0), bNamed ? Text(a, 1) : nullptr));
    return r.GetCount();
}

int NativeAppendElementChild( int argc, const Value *args, Value *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    r.PushHandle(AIStack::kHandleXMLElement, X::AppendElementChild(Element(a, 0), Text(a, 1), Text(a, 2)));
    return r.GetCount();
}

int NativeInsertElementChildAt( int argc, const Value *args, Value *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    // Argument 1 is the position, by the rules of InsertAt; arguments 2 and 3 are the name and the
    // value.
    r.PushHandle(AIStack::kHandleXMLElement, X::InsertElementChildAt(Element(a, 0), a.ReadIndex(1), Text(a, 2), Text(a, 3)));
    return r.GetCount();
}

int NativeAppendElementChildElement( int argc, const Value *args, Value *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    r.PushHandle(AIStack::kHandleXMLElement, X::AppendElementChildElement(Element(a, 0), Element(a, 1)));
    return r.GetCount();
}

int NativeInsertElementChildElementAt( int argc, const Value *args, Value *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    r.PushHandle(AIStack::kHandleXMLElement, X::InsertElementChildElementAt(Element(a, 0), a.ReadIndex(1), Element(a, 2)));
    return r.GetCount();
}

int NativeRemoveElementChildAt( int argc, const Value *args, Value * )
{
    const NativeArgs a(argc, args);
    X::RemoveElementChildAt(Element(a, 0), a.ReadIndex(1));
    return 0;
}

int NativeRemoveElementChild( int argc, const Value *args, Value * )
{
    const NativeArgs a(argc, args);
    X::RemoveElementChild(Element(a, 0), Element(a, 1));
    return 0;
}

int NativeAppendElementAttribute( int argc, const Value *args, Value *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    r.PushHandle(AIStack::kHandleXMLAttribute, X::AppendElementAttribute(Element(a, 0), Text(a, 1), Text(a, 2)));
    return r.GetCount();
}

int NativeRemoveElementAttributeAt( int argc, const Value *args, Value * )
{
    const NativeArgs a(argc, args);
    X::RemoveElementAttributeAt(Element(a, 0), a.ReadIndex(1));
    return 0;
}

int NativeRemoveElementAttribute( int argc, const Value *args, Value * )
{
    const NativeArgs a(argc, args);
    X::RemoveElementAttribute(Element(a, 0), Attribute(a, 1));
    return 0;
}

// The attribute counterpart of NativeElementText: the handle kind and the operation's parameter
// type differ, so the element template cannot serve it.
template<const char *(*Operation)( const XMLAttr * )> int NativeAttributeText( int argc, const Value *args, Value *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    r.PushText(Operation(Attribute(a, 0)));
    return r.GetCount();
}

template<void (*Operation)( XMLAttr *, const char * )> int NativeSetAttributeText( int argc, const Value *args, Value * )
{
    const NativeArgs a(argc, args);
    Operation(Attribute(a, 0), Text(a, 1));
    return 0;
}

int NativeEmpty( int argc, const Value *args, Value * )
{
    const NativeArgs a(argc, args);
    X::Empty(Document(a, 0));
    return 0;
}

int NativeToString( int argc, const Value *args, Value *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    r.PushString(X::ToString(Element(a, 0)));
    return r.GetCount();
}

int NativeCreateFromString( int argc, const Value *args, Value *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    r.PushBoolean(X::CreateFromString(Document(a, 0), Text(a, 1)));
    return r.GetCount();
}

int NativeCreateFromResource( int argc, const Value *args, Value *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    const char *pName = Text(a, 1);
    r.PushBoolean(pName && X::CreateFromResource(Document(a, 0), String(pName)));
    return r.GetCount();
}

int NativeSend( int argc, const Value *args, Value *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    const char *pURI = Text(a, 1);
    r.PushBoolean(pURI && X::Send(Document(a, 0), String(pURI)));
    return r.GetCount();
}

// The header is "" with fewer than three arguments or one that gives no text
int NativeReceive( int argc, const Value *args, Value *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    const char *pURI = Text(a, 1);
    const char *pHeader = a.GetCount() >= 3 ? Text(a, 2) : nullptr;
    // The third argument reaches the same parameter of Receive as the Lua callback's post data,
    // despite its other name here.
    r.PushBoolean(pURI && X::Receive(Document(a, 0), String(pURI), String(pHeader ? pHeader : "")));
    return r.GetCount();
}

int NativeGetSendStatus( int argc, const Value *args, Value *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    r.PushNumber(X::GetSendStatus(Document(a, 0)));
    return r.GetCount();
}

int NativeGetReceiveStatus( int argc, const Value *args, Value *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    // As in Lua, this poll may parse the finished download and replace the document's content.
    r.PushNumber(X::GetReceiveStatus(Document(a, 0)));
    return r.GetCount();
}

int NativeNewInstance( int, const Value *, Value *results )
{
    NativeResults r(results);
    XMLObject *p = ScriptAPICall::GetCurrentAIStack() ? X::NewInstance() : nullptr;
    // The ownership rule of the Lua NewInstance applies: a document the stack did not take over is
    // deleted here.
    if (!r.PushOwnedHandle(AIStack::kHandleXMLObject, p)) X::DeleteInstance(p);
    return r.GetCount();
}

int NativeCopy( int argc, const Value *args, Value * )
{
    const NativeArgs a(argc, args);
    X::Copy(Document(a, 0), Document(a, 1));
    return 0;
}

// These constants give the template instances the same form of name, Native plus the operation, as
// the callbacks written out above. A new operation whose signature fits a template needs only a
// line here.
constexpr VLMX::NativeCallback NativeGetRootElement             = NativeDocumentElement<X::GetRootElement>;
constexpr VLMX::NativeCallback NativeGetElementName             = NativeElementText<X::GetElementName>;
constexpr VLMX::NativeCallback NativeSetElementName             = NativeSetElementText<X::SetElementName>;
constexpr VLMX::NativeCallback NativeGetElementValue            = NativeElementText<X::GetElementValue>;
constexpr VLMX::NativeCallback NativeSetElementValue            = NativeSetElementText<X::SetElementValue>;
constexpr VLMX::NativeCallback NativeGetElementChildCount       = NativeElementCount<X::GetElementChildCount>;
constexpr VLMX::NativeCallback NativeGetElementAttributeCount   = NativeElementCount<X::GetElementAttributeCount>;
constexpr VLMX::NativeCallback NativeGetElementFirstChild       = NativeWalk<X::GetElementFirstChild, false>;
constexpr VLMX::NativeCallback NativeGetElementNextSibling      = NativeWalk<X::GetElementNextSibling, false>;
constexpr VLMX::NativeCallback NativeGetElementFirstChildWithName   = NativeWalk<X::GetElementFirstChild, true>;
constexpr VLMX::NativeCallback NativeGetElementNextSiblingWithName  = NativeWalk<X::GetElementNextSibling, true>;
constexpr VLMX::NativeCallback NativeGetAttributeName           = NativeAttributeText<X::GetAttributeName>;
constexpr VLMX::NativeCallback NativeSetAttributeName           = NativeSetAttributeText<X::SetAttributeName>;
constexpr VLMX::NativeCallback NativeGetAttributeValue          = NativeAttributeText<X::GetAttributeValue>;
constexpr VLMX::NativeCallback NativeSetAttributeValue          = NativeSetAttributeText<X::SetAttributeValue>;

} // namespace

}} // namespace Corvane::EngineCore

// Has to be defined before the include below, which takes the record list's path from it. Both
// stand at the end because included code can only refer to callbacks already declared above it.
#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_XML.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
