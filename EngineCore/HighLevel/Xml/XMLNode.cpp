/*
 * Keeps a tree of nodes, in which a node owns its attributes and children, and reads, edits,
 * copies and writes it. Load drives the reading: LoadOtherNodes takes the leading special nodes,
 * LoadAttributes the rest of the start tag, and Load calls itself for the children until the end
 * tag. These readers return the position where they stopped, or null, which makes their callers
 * give up as well. Writing recurses into one shared builder. AppendChild refuses a node when
 * HasValue is true, and the parser relies on that refusal to drop what does not fit.
 */
#include "EngineCore/HighLevel/Xml/XMLNode.h"
#include "EngineCore/HighLevel/Xml/XMLDoc.h"
#include "EngineCore/HighLevel/Xml/XMLNodeStore.h"
#include "EngineCore/HighLevel/Xml/XMLTextBuilder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace Corvane { namespace EngineCore {

// ---------------------------------------------------------------------------------------------
// Text helpers of the parser
// ---------------------------------------------------------------------------------------------

static inline bool IsBlank( char c )            { return c == ' ' || (c >= '\t' && c <= '\r'); }
// Narrower than IsBlank: space, vertical tab and form feed are missing. CleanValue handles spaces
// by themselves because they are dropped only on request or when nothing else is left.
static inline bool IsLineChar( char c )         { return c == '\t' || c == '\r' || c == '\n'; }

// Ranges end at pEnd or at the terminator of the text, whichever comes first (pEnd may be null).
static inline bool AtEnd( const char *p, const char *pEnd ) { return p == pEnd || *p == 0; }

static const char *SkipBlanks( const char *p, const char *pEnd = nullptr )
{
    while (!AtEnd(p, pEnd) && IsBlank(*p)) ++p;
    return p;
}

// The next '<', a backslash making the character after it ordinary; null when there is none.
// A backslash as the last character never steps over the terminator.
static const char *FindTagStart( const char *p )
{
    for (;;)
    {
        const char *q = std::strpbrk(p, "<\\");
        if (q == nullptr || *q == '<') return q;
        // The backslash and the character after it are jumped over together, so an escaped '<' is
        // not found. Both stay in the text that the caller cuts out.
        p = q[1] ? q + 2 : q + 1;
    }
}

// The terminator of an instruction, comment, CDATA section or declaration, the escape character
// protecting the next one; null when there is none.
static const char *FindTerminator( const char *p, const char *pTerminator, char cEscape )
{
    const size_t n = std::strlen(pTerminator);
    for (; *p; ++p)
    {
        // Tested before the terminator, so an escaped first character cannot begin a match. With a
        // backslash as escape and "]]>" as terminator, a backslash followed by "]]>" does not end
        // the section. An escape as the last character means that no terminator can follow.
        if (*p == cEscape) { if (p[1] == 0) return nullptr; ++p; continue; }
        if (*p == pTerminator[0] && std::strncmp(p, pTerminator, n) == 0) return p;
    }
    return nullptr;
}

// Cleans a range of the input into a value: tab, CR and LF go from both ends; spaces only (or
// nothing) give the empty text; with bTrim the spaces at both ends go too.
static void CleanValue( const char *p, const char *pEnd, bool bTrim, const char *&pOutStart, const char *&pOutEnd )
{
    while (p < pEnd && IsLineChar(*p)) ++p;
    while (pEnd > p && IsLineChar(pEnd[-1])) --pEnd;
    const char *q = p;
    while (q < pEnd && *q == ' ') ++q;
    // A range of spaces is emptied even without bTrim. Both outputs get the same pointer, which
    // callers read as length zero.
    if (q == pEnd) { pOutStart = pOutEnd = p; return; }
    if (bTrim)
    {
        // Only spaces go in this step. The line characters were taken off before, so in space, LF,
        // "a" the space is dropped and the LF stays.
        p = q;
        while (pEnd > p && pEnd[-1] == ' ') --pEnd;
    }
    pOutStart = p;
    pOutEnd = pEnd;
}

static void MakeValue( const char *p, const char *pEnd, bool bTrim, bool bDecode, const ParseInfo *pInfo, String &sOut )
{
    const char *a, *b;
    // The cleaned range still points into the source text; the characters are copied once,
    // straight into sOut.
    CleanValue(p, pEnd, bTrim, a, b);
    // Without an entity table the text is stored undecoded, even when bDecode is set.
    if (bDecode && pInfo->pEntityTable) pInfo->pEntityTable->Ref2Entity(a, uint32_t(b - a), sOut);
    else { sOut.Empty(); if (b > a) sOut.AddData(uint32_t(b - a), a); }
}

// The raw text holds only the blanks that a value drops whole: it is skipped without being copied.
static bool IsAllBlankText( const char *p, const char *pEnd )
{
    for (; p < pEnd; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') return false;
    return true;
}

// Has to accept the same characters as IsAllBlankText, so that a blank text gives an empty value
// whether it is parsed or set.
static bool IsAllBlank( const String &s )
{
    for (uint32_t i = 0; i < s.GetLength(); ++i)
    {
        const char c = s.GetAt(i);
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Lifetime and copies
// ---------------------------------------------------------------------------------------------

namespace {
// The raw storage of a node made by Memory::New: freed as such once the node is gone.
struct NodeSlot { alignas(XMLNode) unsigned char a[sizeof(XMLNode)]; };
static_assert(sizeof(NodeSlot) == sizeof(XMLNode), "the heap counts a node's size");
}

// Gives null when memory runs out. A node placed in a store gets pStore set right after
// construction, because Destroy decides by that field where the block goes back to.
XMLNode *XMLNode::NewNode( XMLNodeStore *pIn, const char *pName )
{
    if (pIn == nullptr) return pName ? Memory::New<XMLNode>(pName) : Memory::New<XMLNode>();
    void *p = pIn->Allocate(sizeof(XMLNode));
    if (p == nullptr) return nullptr;
    XMLNode *pNode = pName ? new (p) XMLNode(pName) : new (p) XMLNode();
    pNode->pStore = pIn;
    return pNode;
}

void XMLNode::Destroy( XMLNode *p )
{
    // The store is read first, since the field may not be touched once the destructor has run.
    XMLNodeStore *pIn = p->pStore;
    p->~XMLNode();
    if (pIn) { pIn->Free(p, sizeof(XMLNode)); return; }
    NodeSlot *pSlot = reinterpret_cast<NodeSlot *>(p);
    Memory::Delete(pSlot);
}

// Leaves name, value, type and parent as they are, so code that reuses a node has to reset those
// itself, as Load does with the name.
void XMLNode::Close( )
{
    for (uint32_t i = 0; i < aAttributes.GetSize(); ++i) Memory::Delete(aAttributes[i]);
    aAttributes.RemoveAll();
    for (uint32_t i = 0; i < aChildren.GetSize(); ++i) Memory::Delete(aChildren[i]);
    aChildren.RemoveAll();
}

XMLNode &XMLNode::operator=( const XMLNode &o )
{
    if (&o == this) return *this;
    // The other node may live inside this branch, which the copy destroys first: copy it aside.
    for (const XMLNode *p = o.pParent; p; p = p->pParent)
    {
        if (p != this) continue;
        // Its parent lies inside this branch too: this node keeps its own.
        XMLNode *pOwnParent = pParent;
        // The aside copy holds the whole source branch while CopyBranch destroys the old children,
        // the source among them.
        XMLNode oCopy(o);
        CopyBranch(oCopy);
        pParent = pOwnParent;
        return *this;
    }
    CopyBranch(o);
    return *this;
}

void XMLNode::CopyNode( const XMLNode &o, XMLNodeStore *pIn )
{
    Close();
    // Takes over the source's parent although that parent's list does not hold this copy. For the
    // children of a copied branch AppendChild puts the right parent in afterwards.
    pParent = o.pParent;
    sName = o.sName;
    SetValue(o.sValue);
    SetType(o.GetType());
    for (uint32_t i = 0; i < o.aAttributes.GetSize(); ++i)
    {
        XMLAttr *pAttr = XMLAttr::Make(pIn);
        // An attribute that cannot be made is left out and the copy goes on without it.
        if (pAttr == nullptr) continue;
        *pAttr = *o.aAttributes[i];
        if (aAttributes.Add(pAttr) == NodeArray::kInvalidIndex) Memory::Delete(pAttr);
    }
}

void XMLNode::_CopyBranch( const XMLNode &o, XMLNodeStore *pIn )
{
    CopyNode(o, pIn);
    for (uint32_t i = 0; i < o.aChildren.GetSize(); ++i)
    {
        XMLNode *pChild = NewNode(pIn);
        if (pChild == nullptr) continue;
        // Filled before it is appended: CopyNode overwrites pParent with the source's parent, and
        // AppendChild then sets it to this node. The other way round the child would point into
        // the source tree.
        pChild->_CopyBranch(*o.aChildren[i], pIn);
        if (AppendChild(pChild) == nullptr) Memory::Delete(pChild);
    }
}

XMLNode *XMLNode::AppendChildBranch( const XMLNode &o, XMLNodeStore *pIn )
{
    // Checked before the branch is copied, so a refusal costs no work. After this test the
    // AppendChild below can fail only when the list cannot take another entry.
    if (HasValue()) return nullptr;
    XMLNode *pChild = NewNode(pIn);
    if (pChild == nullptr) return nullptr;
    pChild->_CopyBranch(o, pIn);
    if (AppendChild(pChild) == nullptr) { Memory::Delete(pChild); return nullptr; }
    return pChild;
}

// ---------------------------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------------------------

void XMLNode::SetValue( const String &s )
{
    // Layout made of spaces, tabs and line ends does not count as a value, just as in Load.
    if (IsAllBlank(s)) sValue.Empty();
    else sValue = s;
}

XMLNode *XMLNode::GetChild( const char *pName ) const
{
    for (uint32_t i = 0; i < aChildren.GetSize(); ++i)
        if (aChildren[i]->sName == pName) return aChildren[i];
    return nullptr;
}

XMLNode *XMLNode::NextSiblingElement( const char *pName ) const
{
    if (pParent == nullptr) return nullptr;
    const NodeArray &a = pParent->aChildren;
    // Finds its own place by a linear search, so walking a long list this way takes quadratic
    // time. If the parent's list does not hold this node, as with a copy that took over pParent, i
    // ends past the list and the result is null.
    uint32_t i = 0;
    while (i < a.GetSize() && a[i] != this) ++i;
    for (++i; i < a.GetSize(); ++i)
        if (pName == nullptr || a[i]->sName == pName) return a[i];
    return nullptr;
}

uint32_t XMLNode::GetChildCount( const char *pName ) const
{
    uint32_t n = 0;
    for (uint32_t i = 0; i < aChildren.GetSize(); ++i)
        if (aChildren[i]->sName == pName) ++n;
    return n;
}

// Counts the descendants at every level but not the node itself: two children, one of them with
// three childless children, give 2 + 3 = 5.
uint32_t XMLNode::GetSubChildCount( ) const
{
    uint32_t n = aChildren.GetSize();
    for (uint32_t i = 0; i < aChildren.GetSize(); ++i) n += aChildren[i]->GetSubChildCount();
    return n;
}

// The array lists nodes that this node still owns, so the caller must not delete them through it.
// Removing a child leaves a stale pointer in an array fetched before.
XMLNode::NodeArray XMLNode::GetChilds( const char *pName ) const
{
    NodeArray a;
    for (uint32_t i = 0; i < aChildren.GetSize(); ++i)
        if (aChildren[i]->sName == pName) a.Add(aChildren[i]);
    return a;
}

// Null means that no child has the name. Otherwise the pointer leads into the child's own string
// and must not be kept beyond a change of that value or the end of the child.
const char *XMLNode::GetChildValue( const char *pName ) const
{
    const XMLNode *pChild = GetChild(pName);
    return pChild ? pChild->sValue.GetSafeBuffer() : nullptr;
}

String XMLNode::GetChildText( const char *pName, const DisplayOptions *pOptions ) const
{
    const XMLNode *pChild = GetChild(pName);
    return pChild ? pChild->GetText(pOptions) : String();
}

XMLAttr *XMLNode::GetChildAttr( const char *pChild, const char *pAttr ) const
{
    const XMLNode *p = GetChild(pChild);
    return p ? p->GetAttr(pAttr) : nullptr;
}

const char *XMLNode::GetChildAttrValue( const char *pChild, const char *pAttr ) const
{
    const XMLAttr *p = GetChildAttr(pChild, pAttr);
    return p ? p->GetValue().GetSafeBuffer() : nullptr;
}

// Searches depth first, a child before its own branch. With children "a" and "b", where "a" holds
// another "b", the inner "b" is found first. GetChild looks at the direct children alone.
XMLNode *XMLNode::Find( const char *pName ) const
{
    for (uint32_t i = 0; i < aChildren.GetSize(); ++i)
    {
        if (aChildren[i]->sName == pName) return aChildren[i];
        if (XMLNode *p = aChildren[i]->Find(pName)) return p;
    }
    return nullptr;
}

int XMLNode::Find( const XMLNode *pChild ) const
{
    for (uint32_t i = 0; i < aChildren.GetSize(); ++i)
        if (aChildren[i] == pChild) return int(i);
    return -1;
}

XMLAttr *XMLNode::GetAttr( const char *pName ) const
{
    for (uint32_t i = 0; i < aAttributes.GetSize(); ++i)
        if (aAttributes[i]->GetName() == pName) return aAttributes[i];
    return nullptr;
}

XMLNode::AttrArray XMLNode::GetAttrs( const char *pName ) const
{
    AttrArray a;
    for (uint32_t i = 0; i < aAttributes.GetSize(); ++i)
        if (aAttributes[i]->GetName() == pName) a.Add(aAttributes[i]);
    return a;
}

const char *XMLNode::Attribute( const char *pName ) const
{
    // A null name asks for the value of the node itself.
    if (pName == nullptr) return sValue.GetSafeBuffer();
    const XMLAttr *p = GetAttr(pName);
    return p ? p->GetValue().GetSafeBuffer() : nullptr;
}

const char *XMLNode::Attribute( const char *pName, int *pOut ) const
{
    const char *p = Attribute(pName);
    // A missing attribute and one that does not begin with a number both give 0; the returned
    // pointer tells them apart, being null in the first case.
    if (pOut) *pOut = p ? std::atoi(p) : 0;
    return p;
}

const char *XMLNode::Attribute( const char *pName, float *pOut ) const
{
    const char *p = Attribute(pName);
    if (pOut)
    {
        *pOut = 0.0f;
        if (p)
        {
            // At most 16 characters go into the conversion, and strnlen stops at the terminator of
            // a shorter text. A failed conversion leaves the 0 set above.
            const uint32_t n = uint32_t(strnlen(p, 16));
            float f = 0.0f;
            if (String::ParseFloat(p, n, false, &f)) *pOut = f;
        }
    }
    return p;
}

// ---------------------------------------------------------------------------------------------
// Editing
// ---------------------------------------------------------------------------------------------

XMLNode *XMLNode::CreateNode( const char *pName, const char *pValue )
{
    // Comes from the heap and not from a document's store. Both kinds may sit in one tree, since
    // Destroy looks at pStore of the node it frees.
    XMLNode *p = Memory::New<XMLNode>(pName);
    if (p) p->SetValue(pValue);
    return p;
}

// Takes ownership on success. On null the node is unchanged and still belongs to the caller, which
// is why callers that made the node delete it then.
XMLNode *XMLNode::AppendChild( XMLNode *pNode )
{
    if (pNode == nullptr || HasValue()) return nullptr;
    // The size before adding is the index that the new child gets.
    const uint32_t iPosition = aChildren.GetSize();
    if (aChildren.Add(pNode) == NodeArray::kInvalidIndex) return nullptr;
    pNode->pParent = this;
    pNode->SetPosition(iPosition);
    return pNode;
}

XMLNode *XMLNode::AppendChild( const char *pName, const char *pValue )
{
    if (HasValue()) return nullptr;
    XMLNode *p = CreateNode(pName, pValue);
    if (p && AppendChild(p) == nullptr) { Memory::Delete(p); return nullptr; }
    return p;
}

// With iAfter 0 the node goes before pRef, with 1 behind it: for pRef at index 2 it lands at 2 or
// 3. A null or unknown pRef puts it at the end. On null the caller keeps the node.
XMLNode *XMLNode::InsertChild( XMLNode *pRef, XMLNode *pNode, uint32_t iAfter )
{
    if (HasValue() || pNode == nullptr) return nullptr;
    const int iRef = pRef ? Find(pRef) : -1;
    if (iRef < 0) return AppendChild(pNode);
    const uint32_t i = uint32_t(iRef) + iAfter;
    if (!aChildren.InsertAt(i, pNode)) return nullptr;
    pNode->pParent = this;
    pNode->SetPosition(i);
    return pNode;
}

XMLNode *XMLNode::InsertBeforeChild( XMLNode *pRef, const XMLNode &oBranch )
{
    if (HasValue()) return nullptr;
    // Inserts a copy, so oBranch stays with the caller and may even be part of this tree.
    XMLNode *p = Memory::New<XMLNode>(oBranch);
    if (p && InsertChild(pRef, p, 0) == nullptr) { Memory::Delete(p); return nullptr; }
    return p;
}

XMLNode *XMLNode::InsertAfterChild( XMLNode *pRef, const XMLNode &oBranch )
{
    if (HasValue()) return nullptr;
    XMLNode *p = Memory::New<XMLNode>(oBranch);
    if (p && InsertChild(pRef, p, 1) == nullptr) { Memory::Delete(p); return nullptr; }
    return p;
}

// The node of the branch whose child list holds pNode, or null.
static XMLNode *HolderIn( XMLNode *pBranch, const XMLNode *pNode )
{
    for (uint32_t i = 0; i < pBranch->GetChildCount(); ++i)
    {
        XMLNode *pChild = pBranch->GetChild(i);
        if (pChild == pNode) return pBranch;
        if (XMLNode *p = HolderIn(pChild, pNode)) return p;
    }
    return nullptr;
}

XMLNode *XMLNode::ReplaceChild( XMLNode *pOld, XMLNode *pNode )
{
    if (pNode == nullptr) return nullptr;
    const int i = pOld ? Find(pOld) : -1;
    // With nothing to replace, the node is appended, and that can be refused when this node has a
    // value.
    if (i < 0) return AppendChild(pNode);
    if (pNode == pOld) return pNode;                                // a child replaced by itself stays
    // A node already in this list or inside the replaced branch moves: it is never held twice,
    // nor destroyed with the old branch.
    uint32_t iSlot = uint32_t(i);
    const int iOwn = Find(pNode);
    if (iOwn >= 0)
    {
        aChildren.RemoveAt(uint32_t(iOwn));
        // Taking an earlier entry out moves the old child down by one. In the list A, B, C,
        // replacing C by A starts with slot 2; once A is removed C sits at 1, and the result is B,
        // A.
        if (uint32_t(iOwn) < iSlot) --iSlot;
    }
    else if (XMLNode *pHolder = HolderIn(pOld, pNode)) pHolder->DetachChild(pNode);
    aChildren[iSlot] = pNode;
    pNode->pParent = this;
    pNode->SetPosition(iSlot);
    // Comes last because pNode may have been part of the old branch: it had to be found and
    // detached there while that branch still existed.
    Memory::Delete(pOld);
    return pNode;
}

XMLNode *XMLNode::ReplaceChild( XMLNode *pOld, const XMLNode &oBranch )
{
    XMLNode *p = Memory::New<XMLNode>(oBranch);
    if (p && ReplaceChild(pOld, p) == nullptr) { Memory::Delete(p); return nullptr; }
    return p;
}

bool XMLNode::RemoveChild( XMLNode *pChild )
{
    const int i = pChild ? Find(pChild) : -1;
    if (i < 0) return false;
    // Leaves the list before it is deleted, so the list does not hold a pointer to a dead node.
    aChildren.RemoveAt(uint32_t(i));
    Memory::Delete(pChild);
    return true;
}

bool XMLNode::RemoveChildAt( uint32_t i )
{
    if (i < aChildren.GetSize())
    {
        XMLNode *p = aChildren[i];
        aChildren.RemoveAt(i);
        Memory::Delete(p);
    }
    return true;
}

// Hands the child to the caller, who must append it somewhere or delete it. Clearing pParent keeps
// it from reaching the list that it has left.
XMLNode *XMLNode::DetachChild( XMLNode *pChild )
{
    const int i = pChild ? Find(pChild) : -1;
    if (i < 0) return nullptr;
    aChildren.RemoveAt(uint32_t(i));
    pChild->pParent = nullptr;
    return pChild;
}

XMLAttr *XMLNode::CreateAttr( const char *pName, const char *pValue )
{
    XMLAttr *p = Memory::New<XMLAttr>();
    if (p) { p->SetName(pName); p->SetValue(pValue); }
    return p;
}

// Takes ownership on success and does not look for an equal name. The parser adds attributes
// through here, so a name repeated in a tag is kept twice; GetAttr then gives the first and
// GetAttrs both.
XMLAttr *XMLNode::AppendAttr( XMLAttr *pAttr )
{
    if (pAttr == nullptr || aAttributes.Add(pAttr) == AttrArray::kInvalidIndex) return nullptr;
    return pAttr;
}

XMLAttr *XMLNode::AppendAttr( const char *pName, const char *pValue )
{
    XMLAttr *p = CreateAttr(pName, pValue);
    if (p && AppendAttr(p) == nullptr) { Memory::Delete(p); return nullptr; }
    return p;
}

// Changes the first attribute of that name, or appends a new one when there is none.
XMLAttr *XMLNode::SetAttribute( const char *pName, const char *pValue )
{
    if (XMLAttr *p = GetAttr(pName)) { p->SetValue(pValue); return p; }
    return AppendAttr(pName, pValue);
}

XMLAttr *XMLNode::SetAttribute( const char *pName, int iValue )
{
    // The longest int, -2147483648, takes 11 characters and the terminator.
    char aText[16];
    std::snprintf(aText, sizeof(aText), "%d", iValue);
    return SetAttribute(pName, aText);
}

XMLAttr *XMLNode::SetAttribute( const char *pName, float fValue )
{
    // "%f" of the largest float has 46 characters.
    char aText[64];
    // Six decimals are written: 0.1f becomes "0.100000", and a value such as 0.0000001f becomes
    // "0.000000".
    std::snprintf(aText, sizeof(aText), "%f", double(fValue));
    return SetAttribute(pName, aText);
}

bool XMLNode::RemoveAttr( XMLAttr *pAttr )
{
    uint32_t i;
    if (pAttr == nullptr || !aAttributes.Search(pAttr, i)) return false;
    aAttributes.RemoveAt(i);
    Memory::Delete(pAttr);
    return true;
}

bool XMLNode::RemoveAttrAt( uint32_t i )
{
    if (i >= aAttributes.GetSize()) return false;
    XMLAttr *p = aAttributes[i];
    aAttributes.RemoveAt(i);
    Memory::Delete(p);
    return true;
}

// The caller owns the attribute afterwards and has to delete it or append it to a node.
XMLAttr *XMLNode::DetachAttr( XMLAttr *pAttr )
{
    uint32_t i;
    if (pAttr == nullptr || !aAttributes.Search(pAttr, i)) return nullptr;
    aAttributes.RemoveAt(i);
    return pAttr;
}

// ---------------------------------------------------------------------------------------------
// Writing: everything goes into one growable builder, so a document is written in linear time
// ---------------------------------------------------------------------------------------------

static void WriteEncoded( XMLTextBuilder &oText, const String &s, const DisplayOptions &oOptions )
{
    if (oOptions.bReferenceValue && oOptions.pEntityTable) oOptions.pEntityTable->Encode(s.GetBuffer(), s.GetLength(), oText);
    else oText.Append(s);
}

void XMLNode::WriteXML( XMLTextBuilder &oText, const DisplayOptions &oOptions, int iTabBase ) const
{
    if (oOptions.bNewLine)
    {
        // The break comes before a node and not after it, so a text written with bNewLine begins
        // with an empty line.
        oText.Append("\r\n", 2);
        if (iTabBase > 0) oText.AppendRepeated('\t', uint32_t(iTabBase));
    }
    switch (GetType())
    {
    case kTypeElement:
    {
        oText.Append('<');
        oText.Append(sName);
        if (aAttributes.GetSize())
        {
            oText.Append(' ');
            for (uint32_t i = 0; i < aAttributes.GetSize(); ++i) aAttributes[i]->WriteXML(oText, oOptions);
        }
        // The short form needs both to be missing, because value and children are written between
        // the two tags.
        if (!HasValue() && !HasChildren()) { oText.Append("/>", 2); break; }
        oText.Append('>');
        for (uint32_t i = 0; i < aChildren.GetSize(); ++i) aChildren[i]->WriteXML(oText, oOptions, iTabBase + 1);
        WriteEncoded(oText, sValue, oOptions);
        // The end tag gets a line of its own only behind children. An element with just a text
        // stays on one line, since a break added there would become part of its content.
        if (oOptions.bNewLine && HasChildren())
        {
            oText.Append("\r\n", 2);
            if (iTabBase > 0) oText.AppendRepeated('\t', uint32_t(iTabBase));
        }
        oText.Append("</", 2);
        oText.Append(sName);
        oText.Append('>');
        break;
    }
    case kTypeProcessingInstruction:
        oText.Append("<?", 2);
        oText.Append(sName);
        if (aAttributes.GetSize())
        {
            oText.Append(' ');
            for (uint32_t i = 0; i < aAttributes.GetSize(); ++i) aAttributes[i]->WriteXML(oText, oOptions);
        }
        oText.Append("?>", 2);
        break;
    // Comments, CDATA sections and declarations are written as they are. LoadSpecial does not
    // decode references in them, so encoding here would change the text on the next read.
    case kTypeComment:      oText.Append("<!--", 4);        oText.Append(sValue); oText.Append("-->", 3); break;
    case kTypeCDATA:        oText.Append("<![CDATA[", 9);   oText.Append(sValue); oText.Append("]]>", 3); break;
    // No space is written after the opener: a space that follows it in the source is part of the
    // value that LoadDTD stores.
    case kTypeDocumentType: oText.Append("<!DOCTYPE", 9);   oText.Append(sValue); oText.Append('>'); break;
    case kTypeDocument:
        // The document has no tag of its own, so its children keep the same indentation.
        for (uint32_t i = 0; i < aChildren.GetSize(); ++i) aChildren[i]->WriteXML(oText, oOptions, iTabBase);
        break;
    default:
        break;
    }
}

String XMLNode::GetXML( const DisplayOptions *pOptions ) const
{
    const DisplayOptions &oOptions = pOptions ? *pOptions : *DisplayOptions::GetDefault();
    XMLTextBuilder oText;
    WriteXML(oText, oOptions, oOptions.iTabBase);
    String s;
    oText.ToString(s);
    return s;
}

// An element with children gives their text and not its own value. Comments, instructions and
// declarations fall to the default case and give nothing.
void XMLNode::WriteText( XMLTextBuilder &oText, const DisplayOptions &oOptions ) const
{
    switch (GetType())
    {
    case kTypeElement:
        if (!HasChildren()) { WriteEncoded(oText, sValue, oOptions); break; }
        for (uint32_t i = 0; i < aChildren.GetSize(); ++i) aChildren[i]->WriteText(oText, *DisplayOptions::GetDefault());
        break;
    case kTypeCDATA:
        oText.Append(sValue);
        break;
    case kTypeDocument:
        for (uint32_t i = 0; i < aChildren.GetSize(); ++i) aChildren[i]->WriteText(oText, oOptions);
        break;
    default:
        break;
    }
}

String XMLNode::GetText( const DisplayOptions *pOptions ) const
{
    XMLTextBuilder oText;
    WriteText(oText, pOptions ? *pOptions : *DisplayOptions::GetDefault());
    String s;
    oText.ToString(s);
    return s;
}

// ---------------------------------------------------------------------------------------------
// Parsing
// ---------------------------------------------------------------------------------------------

XMLNode *XMLNode::AttachSpecial( XMLNode *pNode, XMLDoc *pDoc )
{
    // The node being read is not in its parent's list yet, so a comment in front of an element
    // becomes an earlier sibling of it. The document serves when there is no parent, as for nodes
    // behind the root element.
    XMLNode *pTarget = pParent ? pParent : static_cast<XMLNode *>(pDoc);
    // A refusal, for instance by a parent that already has a text, deletes the node. LoadSpecial
    // ignores this result and reading continues behind the terminator.
    if (pTarget == nullptr || pTarget->AppendChild(pNode) == nullptr) { Memory::Delete(pNode); return nullptr; }
    return pNode;
}

const char *XMLNode::LoadSpecial( const char *p, XMLDoc *pDoc, ParseInfo *pInfo, bool &bEndsLoad,
                                  const char *pTerminator, uint32_t iOpener, NodeType eType, const char *pName )
{
    // iOpener is the length of the opening mark: 4 for a comment, 9 for a CDATA section or a
    // declaration.
    const char *pStart = p + iOpener;
    const char *pEnd = FindTerminator(pStart, pTerminator, pInfo->cEscape);
    if (pEnd == nullptr)
    {
        pInfo->SetError(ParseInfo::kErrorNotFound, p, "%s expected.", pTerminator);
        return nullptr;
    }
    XMLNode *pNode = NewNode(pDoc ? pDoc->GetNodeStore() : nullptr, pName);
    if (pNode == nullptr)
    {
        pInfo->SetError(ParseInfo::kErrorIncomplete, p, "Not enough memory.");
        return nullptr;
    }
    pNode->SetType(eType);
    // Neither trimmed nor decoded, whatever the parse options say; just the line characters at
    // both ends go.
    MakeValue(pStart, pEnd, false, false, pInfo, pNode->sValue);
    AttachSpecial(pNode, pDoc);
    // Inside an element, such a node ends the load of the node being read.
    bEndsLoad = pParent && pParent->GetType() != kTypeDocument;
    return pEnd + std::strlen(pTerminator);
}

const char *XMLNode::LoadComment( const char *p, XMLDoc *pDoc, ParseInfo *pInfo, bool &bEndsLoad )
{
    return LoadSpecial(p, pDoc, pInfo, bEndsLoad, "-->", 4, kTypeComment, "#COMMENT");
}

const char *XMLNode::LoadCDATA( const char *p, XMLDoc *pDoc, ParseInfo *pInfo, bool &bEndsLoad )
{
    return LoadSpecial(p, pDoc, pInfo, bEndsLoad, "]]>", 9, kTypeCDATA, "#CDATA");
}

const char *XMLNode::LoadDTD( const char *p, XMLDoc *pDoc, ParseInfo *pInfo, bool &bEndsLoad )
{
    return LoadSpecial(p, pDoc, pInfo, bEndsLoad, ">", 9, kTypeDocumentType, "#DOCTYPE");
}

const char *XMLNode::LoadProcessingInstruction( const char *p, XMLDoc *pDoc, ParseInfo *pInfo )
{
    // The end is looked up first, so that the name and the attributes below cannot run out of the
    // instruction.
    const char *pEnd = FindTerminator(p + 2, "?>", pInfo->cEscape);
    if (pEnd == nullptr)
    {
        pInfo->SetError(ParseInfo::kErrorNotFound, p, "%s expected.", "?>");
        return nullptr;
    }
    const char *pName = p + 2;
    const char *pNameEnd = pName;
    while (pNameEnd < pEnd && *pNameEnd != ' ' && *pNameEnd != '?' && *pNameEnd != '>') ++pNameEnd;
    XMLNodeStore *pIn = pDoc ? pDoc->GetNodeStore() : nullptr;
    XMLNode *pNode = NewNode(pIn);
    if (pNode == nullptr)
    {
        pInfo->SetError(ParseInfo::kErrorIncomplete, p, "Not enough memory.");
        return nullptr;
    }
    pNode->SetType(kTypeProcessingInstruction);
    if (pNameEnd > pName) pNode->sName.AddData(uint32_t(pNameEnd - pName), pName);
    if (pNode->LoadAttributes(pNameEnd, pEnd, true, pIn, pInfo) == nullptr) { Memory::Delete(pNode); return nullptr; }
    // An instruction goes into the document's own list, even when it is met inside an element.
    // Without a document it is still checked for errors and then deleted.
    if (pDoc == nullptr || static_cast<XMLNode *>(pDoc)->AppendChild(pNode) == nullptr) Memory::Delete(pNode);
    return pEnd + 2;
}

const char *XMLNode::LoadOtherNodes( const char *p, bool &bEndsLoad, XMLDoc *pDoc, ParseInfo *pInfo )
{
    bEndsLoad = false;
    for (;;)
    {
        p = SkipBlanks(p);
        // Text, an element, an end tag and the end of the input all stop here without an error;
        // the caller looks at the character to tell them apart.
        if (p[0] != '<' || (p[1] != '?' && p[1] != '!')) return p;
        if (p[1] == '?')
        {
            p = LoadProcessingInstruction(p, pDoc, pInfo);
        }
        else if (strncasecmp(p, "<!--", 4) == 0)
        {
            p = LoadComment(p, pDoc, pInfo, bEndsLoad);
        }
        else if (strncasecmp(p, "<![CDATA[", 9) == 0)
        {
            p = LoadCDATA(p, pDoc, pInfo, bEndsLoad);
        }
        else if (strncasecmp(p, "<!DOCTYPE", 9) == 0)
        {
            p = LoadDTD(p, pDoc, pInfo, bEndsLoad);
        }
        else return p;
        // Null is a failure already reported. bEndsLoad makes the caller stop although more
        // special nodes may follow.
        if (p == nullptr || bEndsLoad) return p;
    }
}

const char *XMLNode::LoadAttributes( const char *p, const char *pEnd, bool bInstruction, XMLNodeStore *pIn, ParseInfo *pInfo )
{
    // Elements read up to the terminator of the text (pEnd null); an instruction up to its "?>".
    // A backslash makes the next character of a value ordinary, never past the end of the range.
    auto Step = [pEnd]( const char *q ) { return (*q == '\\' && !AtEnd(q + 1, pEnd)) ? q + 2 : q + 1; };
    for (;;)
    {
        p = SkipBlanks(p, pEnd);
        // Does not step over '/' or '>', and also returns at the terminator of the text. Load
        // checks which of them it got.
        if (AtEnd(p, pEnd) || *p == '/' || *p == '>') return p;

        const char *pName = p;
        const char *pNameEnd = p;
        while (!AtEnd(pNameEnd, pEnd) && *pNameEnd != ' ' && *pNameEnd != '=') ++pNameEnd;
        if (AtEnd(pNameEnd, pEnd))
        {
            pInfo->SetError(ParseInfo::kErrorAttribute, pName, "%s has an attribute without value.", sName.GetSafeBuffer());
            return nullptr;
        }
        XMLAttr *pAttr = XMLAttr::Make(pIn);
        // Appended while still empty, so the node owns it from here on and the error returns below
        // need not free it.
        if (pAttr == nullptr || AppendAttr(pAttr) == nullptr)
        {
            if (pAttr) Memory::Delete(pAttr);
            pInfo->SetError(ParseInfo::kErrorIncomplete, pName, "Not enough memory.");
            return nullptr;
        }
        const String &sAttrName = pAttr->sName;
        if (pNameEnd > pName) pAttr->sName.AddData(uint32_t(pNameEnd - pName), pName);

        p = SkipBlanks(pNameEnd, pEnd);
        // The attribute stays with an empty value and p already stands on the next one: in
        // disabled x="1" the first has no value and the second has 1.
        if (AtEnd(p, pEnd) || *p != '=') continue;                  // an attribute without value
        p = SkipBlanks(p + 1, pEnd);

        const char *pValue;
        const char *pValueEnd;
        if (!AtEnd(p, pEnd) && (*p == '"' || *p == '\''))
        {
            const char cQuote = *p;
            // Ends at the same kind of quote that opened it, so the other kind may appear inside.
            pValue = pValueEnd = p + 1;
            while (!AtEnd(pValueEnd, pEnd) && *pValueEnd != cQuote) pValueEnd = Step(pValueEnd);
            if (AtEnd(pValueEnd, pEnd))
            {
                pInfo->SetError(ParseInfo::kErrorAttribute, p, "End of \"%s\" value not found.", sAttrName.GetSafeBuffer());
                return nullptr;
            }
            p = pValueEnd + 1;
        }
        else
        {
            pValue = pValueEnd = p;
            while (!AtEnd(pValueEnd, pEnd) && *pValueEnd != ' ' && *pValueEnd != '>') pValueEnd = Step(pValueEnd);
            // For an instruction pEnd is the proper end of a last value without quotes. For an
            // element the end of the text means that the tag was never finished.
            if (AtEnd(pValueEnd, pEnd) && !bInstruction)
            {
                pInfo->SetError(ParseInfo::kErrorAttribute, p, "End of \"%s\" value not found.", sAttrName.GetSafeBuffer());
                return nullptr;
            }
            p = pValueEnd;
        }
        MakeValue(pValue, pValueEnd, pInfo->bTrimValue, pInfo->bEntityValue, pInfo, pAttr->sValue);
    }
}

const char *XMLNode::Load( const char *p, XMLDoc *pDoc, ParseInfo *pInfo, uint32_t iDepth )
{
    Close();
    if (pDoc) pDoc->ReportProgress(p);

    // Leading nodes; text between them and the element is passed over.
    for (;;)
    {
        const char *pTag = std::strchr(p, '<');
        if (pTag == nullptr)
        {
            pInfo->SetError(ParseInfo::kErrorNotFound, p + std::strlen(p), "'%c' not found.", '<');
            return nullptr;
        }
        p = pTag;
        if (p[1] == '/') return p;                                  // an end tag: the caller reads it
        bool bEndsLoad = false;
        p = LoadOtherNodes(p, bEndsLoad, pDoc, pInfo);
        // With bEndsLoad the special node has gone to the parent and this node returns without a
        // name. The parent's loop deletes it and carries on from p, which lets it see a text or
        // its own end tag there.
        if (p == nullptr || bEndsLoad) return p;
        // Anything else is text behind a leading node, or an end tag. The next round searches on
        // from there, which skips the text and returns at the end tag.
        if (*p == '<' && p[1] != '/') break;
    }

    // The name
    const char *pName = p + 1;
    // A name ends at a blank, a slash or the closing bracket, and reading attributes starts at
    // that very character.
    const char *pNameEnd = std::strpbrk(pName, " />\t\r\n");
    if (pNameEnd == nullptr)
    {
        pInfo->SetError(ParseInfo::kErrorNotFound, p, "'%c' not found.", '>');
        return nullptr;
    }
    const char *a, *b;
    CleanValue(pName, pNameEnd, false, a, b);
    sName.Empty();
    if (b > a) sName.AddData(uint32_t(b - a), a);
    // Checked after the name is known, for the message, and before any content is read, so it
    // bounds the recursion. The root element has depth 1, so elements at level 256 pass and one at
    // 257 fails.
    if (iDepth > ParseInfo::kMaxDepth)
    {
        pInfo->SetError(ParseInfo::kErrorTooDeep, p, "%s is nested deeper than %u levels.", sName.GetSafeBuffer(), ParseInfo::kMaxDepth);
        return nullptr;
    }

    XMLNodeStore *pIn = pDoc ? pDoc->GetNodeStore() : nullptr;
    p = LoadAttributes(pNameEnd, nullptr, false, pIn, pInfo);
    if (p == nullptr) return nullptr;
    if (*p == '/')
    {
        // An element closed in its own tag has no content and no end tag to look for.
        if (p[1] == '>') return p + 2;
        pInfo->SetError(ParseInfo::kErrorNotClosed, p, "%s is not closed.", sName.GetSafeBuffer());
        return nullptr;
    }
    if (*p != '>') return nullptr;                                  // the text ended inside the tag

    // The content: a text, then child nodes up to the end tag
    const char *pText = p + 1;
    p = FindTagStart(pText);
    if (p == nullptr)
    {
        pInfo->SetError(ParseInfo::kErrorNotClosed, pText, "%s is not closed.", sName.GetSafeBuffer());
        return nullptr;
    }
    // The usual indentation between tags ends here, without a copy being made just to be dropped.
    if (IsAllBlankText(pText, p)) sValue.Empty();
    else
    {
        MakeValue(pText, p, pInfo->bTrimValue, pInfo->bEntityValue, pInfo, sValue);
        if (IsAllBlank(sValue)) sValue.Empty();                     // as SetValue with a String
    }

    for (;;)
    {
        // Met when bForceParse skipped an end tag and the text stops right behind it. A parent
        // element takes this as a failure, while the document accepts it as the end of its root.
        if (*p == 0) return p;

        XMLNode *pChild = NewNode(pIn);
        if (pChild == nullptr)
        {
            pInfo->SetError(ParseInfo::kErrorIncomplete, p, "Not enough memory.");
            return nullptr;
        }
        // Set before Load although the child is not in the list yet: AttachSpecial needs the
        // parent to place the special nodes that come before the child's own tag.
        pChild->pParent = this;
        pChild->SetType(GetType());
        const char *q = pChild->Load(p, pDoc, pInfo, iDepth + 1);
        // This element still needs its end tag, so a text that stops behind the child is a failure
        // too. No error is set for that case here; XMLDoc::Parse adds one when it finds none.
        if (q == nullptr || *q == 0)
        {
            Memory::Delete(pChild);
            return nullptr;
        }
        // A child stays nameless when it met an end tag or stopped after a special node. A named
        // one is dropped when this element already has a text. In both cases reading goes on
        // behind what the child consumed.
        if (pChild->sName.GetLength() == 0 || AppendChild(pChild) == nullptr) Memory::Delete(pChild);
        p = q;

        if (p[0] == '<' && p[1] == '/')
        {
            const char *pEndName = SkipBlanks(p + 2);
            const char *pEndNameEnd = std::strpbrk(pEndName, " >");
            const char *pClose = pEndNameEnd ? std::strchr(pEndNameEnd, '>') : nullptr;
            if (pClose == nullptr)
            {
                pInfo->SetError(ParseInfo::kErrorNotClosed, p, "%s is not closed.", sName.GetSafeBuffer());
                return nullptr;
            }
            // Length first, then the bytes, so a longer name with the same beginning does not
            // match. Upper and lower case count as different.
            const uint32_t n = uint32_t(pEndNameEnd - pEndName);
            if (n == sName.GetLength() && std::memcmp(pEndName, sName.GetSafeBuffer(), n) == 0) return pClose + 1;
            if (!pInfo->bForceParse)
            {
                pInfo->SetError(ParseInfo::kErrorNotFound, p, "%s is not closed.", sName.GetSafeBuffer());
                return nullptr;
            }
            // Drops the wrong end tag and goes on reading the content of this same element.
            p = pClose + 1;
        }
        else if (!HasValue() && *p != '<')
        {
            // Text behind a child or a comment becomes the value if there is none so far. In an
            // element that holds a comment and then "text", the first round consumes the comment
            // and this branch stores "text". Later text, once a value is there, is passed over by
            // the next Load on its way to a '<'.
            const char *pRun = p;
            p = FindTagStart(pRun);
            if (p == nullptr)
            {
                pInfo->SetError(ParseInfo::kErrorNotClosed, pRun, "%s is not closed.", sName.GetSafeBuffer());
                return nullptr;
            }
            if (IsAllBlankText(pRun, p)) sValue.Empty();
            else
            {
                MakeValue(pRun, p, pInfo->bTrimValue, pInfo->bEntityValue, pInfo, sValue);
                if (IsAllBlank(sValue)) sValue.Empty();
            }
        }
    }
}

}} // namespace Corvane::EngineCore
