#pragma once
// A node of the engine's XML tree: an element or another kind of node, with a name, a text value,
// owned attributes and owned child nodes in document order. Parsing and writing live here too.

#include "EngineCore/HighLevel/Xml/DisplayOptions.h"
#include "EngineCore/HighLevel/Xml/ParseInfo.h"
#include "EngineCore/HighLevel/Xml/XMLAttr.h"
#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class XMLDoc;
class XMLNodeStore;
class XMLTextBuilder;

class XMLNode
{
public:
    enum NodeType : uint32_t
    {
        kTypeElement                = 1,
        kTypeProcessingInstruction  = 2,
        kTypeComment                = 3,
        kTypeCDATA                  = 4,
        kTypeDocumentType           = 5,
        kTypeDocument               = 6,
    };
    using NodeArray = Array<XMLNode *, 33>;
    using AttrArray = Array<XMLAttr *, 33>;

    // Lifetime and copies (copies are deep; the parent link is the other's)
                XMLNode         ( )                                 { }
    explicit    XMLNode         ( const char *pName )               : sName(pName) { }
                XMLNode         ( const XMLNode &o )                { _CopyBranch(o); }
    XMLNode    &operator=       ( const XMLNode &o );
               ~XMLNode         ( )                                 { Close(); }
    void        Close           ( );                                // destroys attributes, then children

    // Name, value, kind, position
    const String &GetName       ( ) const                           { return sName; }
    void        SetName         ( const String &s )                 { sName = s; }
    void        SetName         ( const char *p )                   { sName = p; }
    const String &GetValue      ( ) const                           { return sValue; }
    void        SetValue        ( const String &s );                // a text of blanks only empties the value
    void        SetValue        ( const char *p )                   { sValue = p; }
    void        RemoveValue     ( )                                 { sValue.Empty(); }
    bool        HasValue        ( ) const                           { return sValue.GetLength() > 0; }
    NodeType    GetType         ( ) const                           { return NodeType((iPositionAndType >> 24) & 0x7F); }
    void        SetType         ( NodeType e )                      { iPositionAndType = (iPositionAndType & 0x80FFFFFFu) | ((uint32_t(e) & 0x7F) << 24); }
    uint32_t    GetPosition     ( ) const                           { return iPositionAndType & 0x00FFFFFFu; }
    void        SetPosition     ( uint32_t i )                      { iPositionAndType = (iPositionAndType & 0xFF000000u) | (i & 0x00FFFFFFu); }

    // Navigation
    XMLNode    *Parent          ( ) const                           { return pParent; }
    XMLNode    *FirstChild      ( ) const                           { return aChildren.GetSize() ? aChildren[0] : nullptr; }
    XMLNode    *LastChild       ( ) const                           { return aChildren.GetSize() ? aChildren.GetLast() : nullptr; }
    XMLNode    *GetChild        ( uint32_t i ) const                { return i < aChildren.GetSize() ? aChildren[i] : nullptr; }
    XMLNode    *operator[]      ( uint32_t i ) const                { return GetChild(i); }
    XMLNode    *GetChild        ( const char *pName ) const;        // first child of that name
    XMLNode    *FirstChildElement   ( const char *pName ) const     { return pName ? GetChild(pName) : FirstChild(); }
    XMLNode    *NextSiblingElement  ( const char *pName ) const;    // any name when null
    uint32_t    GetChildCount   ( ) const                           { return aChildren.GetSize(); }
    uint32_t    GetChildCount   ( const char *pName ) const;
    bool        HasChildren     ( ) const                           { return aChildren.GetSize() > 0; }
    uint32_t    GetSubChildCount( ) const;                          // all descendants
    const NodeArray &GetChilds  ( ) const                           { return aChildren; }       // a view of the node's own list
    NodeArray   GetChilds       ( const char *pName ) const;        // the children of that name
    const char *GetChildValue   ( const char *pName ) const;        // null when there is no such child
    String      GetChildText    ( const char *pName, const DisplayOptions *pOptions ) const;
    XMLAttr    *GetChildAttr    ( const char *pChild, const char *pAttr ) const;
    const char *GetChildAttrValue   ( const char *pChild, const char *pAttr ) const;
    XMLNode    *Find            ( const char *pName ) const;        // depth first, each child before its descendants
    int         Find            ( const XMLNode *pChild ) const;    // index, or -1
    XMLNode    *RootElement     ( ) const                           { return nullptr; }

    // Attributes: reading
    XMLAttr    *GetAttr         ( const char *pName ) const;
    XMLAttr    *GetAttr         ( uint32_t i ) const                { return i < aAttributes.GetSize() ? aAttributes[i] : nullptr; }
    uint32_t    GetAttrCount    ( ) const                           { return aAttributes.GetSize(); }
    AttrArray   GetAttrs        ( const char *pName ) const;
    const char *Attribute       ( const char *pName ) const;        // null when missing; null name: the node's value
    const char *Attribute       ( const char *pName, int *pOut ) const;
    const char *Attribute       ( const char *pName, float *pOut ) const;

    // Children: editing (attach operations refuse on a node that has a value)
    static XMLNode *CreateNode  ( const char *pName, const char *pValue );
    XMLNode    *AppendChild     ( XMLNode *pNode );
    XMLNode    *AppendChild     ( const char *pName, const char *pValue );
    XMLNode    *AppendChild     ( const XMLNode &oBranch )          { return AppendChildBranch(oBranch); }
    XMLNode    *InsertEndChild  ( XMLNode *pNode )                  { return AppendChild(pNode); }
    XMLNode    *InsertEndChild  ( const XMLNode &oBranch )          { return AppendChildBranch(oBranch); }
    XMLNode    *InsertBeforeChild   ( XMLNode *pRef, XMLNode *pNode )       { return InsertChild(pRef, pNode, 0); }
    XMLNode    *InsertAfterChild    ( XMLNode *pRef, XMLNode *pNode )       { return InsertChild(pRef, pNode, 1); }
    XMLNode    *InsertBeforeChild   ( XMLNode *pRef, const XMLNode &oBranch );
    XMLNode    *InsertAfterChild    ( XMLNode *pRef, const XMLNode &oBranch );
    XMLNode    *ReplaceChild    ( XMLNode *pOld, XMLNode *pNode );
    XMLNode    *ReplaceChild    ( XMLNode *pOld, const XMLNode &oBranch );
    bool        RemoveChild     ( XMLNode *pChild );
    bool        RemoveChildAt   ( uint32_t i );
    XMLNode    *DetachChild     ( XMLNode *pChild );                // the caller owns the result

    // Attributes: editing
    static XMLAttr *CreateAttr  ( const char *pName, const char *pValue );
    XMLAttr    *AppendAttr      ( const char *pName, const char *pValue );
    XMLAttr    *AppendAttr      ( XMLAttr *pAttr );
    XMLAttr    *SetAttribute    ( const char *pName, const char *pValue );
    XMLAttr    *SetAttribute    ( const char *pName, int iValue );
    XMLAttr    *SetAttribute    ( const char *pName, float fValue );
    bool        RemoveAttr      ( XMLAttr *pAttr );
    bool        RemoveAttrAt    ( uint32_t i );
    XMLAttr    *DetachAttr      ( XMLAttr *pAttr );

    // Freeing a node made anywhere (the heap or a document's store): what Memory::Delete does
    static void Destroy         ( XMLNode *p );

    // Writing (null options mean the defaults)
    String      GetXML          ( const DisplayOptions *pOptions ) const;
    String      GetText         ( const DisplayOptions *pOptions ) const;
    void        WriteXML        ( XMLTextBuilder &oText, const DisplayOptions &oOptions, int iTabBase ) const;
    void        WriteText       ( XMLTextBuilder &oText, const DisplayOptions &oOptions ) const;

protected:
    // Branch copying
    // Branch copying (new nodes and attributes come from the store when one is given)
    void        CopyNode        ( const XMLNode &o, XMLNodeStore *pIn = nullptr );  // this node without its children
    void        _CopyBranch     ( const XMLNode &o, XMLNodeStore *pIn = nullptr );
    void        CopyBranch      ( const XMLNode &o )                { Close(); _CopyBranch(o); }
    XMLNode    *AppendChildBranch   ( const XMLNode &o, XMLNodeStore *pIn = nullptr );
    static XMLNode *NewNode     ( XMLNodeStore *pIn, const char *pName = nullptr ); // from the store, or the heap

    // Parsing (the text is zero-terminated; every function returns null on failure)
    const char *Load            ( const char *p, XMLDoc *pDoc, ParseInfo *pInfo, uint32_t iDepth );
    const char *LoadOtherNodes  ( const char *p, bool &bEndsLoad, XMLDoc *pDoc, ParseInfo *pInfo );
    const char *LoadAttributes  ( const char *p, const char *pEnd, bool bInstruction, XMLNodeStore *pIn, ParseInfo *pInfo );
    const char *LoadProcessingInstruction( const char *p, XMLDoc *pDoc, ParseInfo *pInfo );
    const char *LoadComment     ( const char *p, XMLDoc *pDoc, ParseInfo *pInfo, bool &bEndsLoad );
    const char *LoadCDATA       ( const char *p, XMLDoc *pDoc, ParseInfo *pInfo, bool &bEndsLoad );
    const char *LoadDTD         ( const char *p, XMLDoc *pDoc, ParseInfo *pInfo, bool &bEndsLoad );
    const char *LoadSpecial     ( const char *p, XMLDoc *pDoc, ParseInfo *pInfo, bool &bEndsLoad,
                                  const char *pTerminator, uint32_t iOpener, NodeType eType, const char *pName );

    friend class XMLDoc;

    String      sName;
    uint32_t    iPositionAndType    = uint32_t(kTypeElement) << 24; // bits 0-23 position, 24-30 kind
    XMLNode    *pParent             = nullptr;
    AttrArray   aAttributes;
    NodeArray   aChildren;
    String      sValue;
    XMLNodeStore *pStore            = nullptr;                      // where the node lives; null: the heap

private:
    XMLNode    *InsertChild     ( XMLNode *pRef, XMLNode *pNode, uint32_t iAfter );
    XMLNode    *AttachSpecial   ( XMLNode *pNode, XMLDoc *pDoc );   // a comment, CDATA or declaration to its place
};

// Nodes may live in a document's store: deleting one goes through the node, which knows where it
// lives (the engine deletes nodes with Memory::Delete, as every object).
template<> inline void Memory::Delete<XMLNode>( XMLNode *&p )
{
    if (p == nullptr) return;
    XMLNode::Destroy(p);
    p = nullptr;
}

}} // namespace Corvane::EngineCore
