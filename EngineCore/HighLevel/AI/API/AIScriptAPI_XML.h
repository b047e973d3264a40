#pragma once
// Package "xml": XML documents (XMLObject), their elements (XMLNode) and attributes (XMLAttr),
// and the transfer of a whole document through the host's download cache.
//
// Each function's work is a static operation below on resolved pointers and plain values; the Lua
// binding and the native callbacks only read arguments, call it and push results. A null pointer
// is a bad handle: getters give "", 0 or null, editors do nothing. Operations that destroy nodes
// or attributes first make every script handle naming them resolve to nothing.

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class XMLAttr;
class XMLNode;
class XMLObject;

class AIScriptAPI_XML : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_XML)

    // Documents (the root invariant: newInstance, empty and the createFrom operations leave a
    // document without content holding one element "xml")
    static XMLObject   *NewInstance             ( );                                // null when out of memory
    static void         DeleteInstance          ( XMLObject *p );
    static void         Empty                   ( XMLObject *p );
    static bool         CreateFromString        ( XMLObject *p, const char *pText );
    static bool         CreateFromResource      ( XMLObject *p, const String &sName );
    static void         Copy                    ( XMLObject *pTo, const XMLObject *pFrom );  // onto itself: unchanged
    static XMLNode     *GetRootElement          ( const XMLObject *p );
    static String       ToString                ( const XMLNode *p );              // "\r\n " trimmed at both ends

    // Elements: names, values and walks (walks see every node type)
    static const char  *GetElementName          ( const XMLNode *p );
    static void         SetElementName          ( XMLNode *p, const char *pName );
    static const char  *GetElementValue         ( const XMLNode *p );
    static void         SetElementValue         ( XMLNode *p, const char *pValue );
    static uint32_t     GetElementChildCount    ( const XMLNode *p );
    static XMLNode     *GetElementChildAt       ( const XMLNode *p, uint32_t i );
    static XMLNode     *GetElementParent        ( const XMLNode *p );              // element parents only
    static XMLNode     *GetElementFirstChild    ( const XMLNode *p, const char *pName );   // null name: any
    static XMLNode     *GetElementNextSibling   ( const XMLNode *p, const char *pName );   // null name: any

    // Elements: editing (an element holding a value refuses children: null). Index 0 inserts
    // before the first child, i > 0 below the count after child i, anything else appends.
    static XMLNode     *AppendElementChild      ( XMLNode *p, const char *pName, const char *pValue );
    static XMLNode     *InsertElementChildAt    ( XMLNode *p, uint32_t i, const char *pName, const char *pValue );
    static XMLNode     *AppendElementChildElement   ( XMLNode *p, const XMLNode *pBranch );   // a copy
    static XMLNode     *InsertElementChildElementAt ( XMLNode *p, uint32_t i, const XMLNode *pBranch );
    static void         RemoveElementChildAt    ( XMLNode *p, uint32_t i );
    static void         RemoveElementChild      ( XMLNode *p, XMLNode *pChild );

    // Attributes (duplicate names are kept)
    static uint32_t     GetElementAttributeCount    ( const XMLNode *p );
    static XMLAttr     *GetElementAttributeAt   ( const XMLNode *p, uint32_t i );
    static XMLAttr     *GetElementAttributeWithName ( const XMLNode *p, const char *pName );
    static XMLAttr     *AppendElementAttribute  ( XMLNode *p, const char *pName, const char *pValue );
    static void         RemoveElementAttributeAt( XMLNode *p, uint32_t i );
    static void         RemoveElementAttribute  ( XMLNode *p, XMLAttr *pAttr );
    static const char  *GetAttributeName        ( const XMLAttr *p );
    static void         SetAttributeName        ( XMLAttr *p, const char *pName );
    static const char  *GetAttributeValue       ( const XMLAttr *p );
    static void         SetAttributeValue       ( XMLAttr *p, const char *pValue );

    // Send and receive through the host's cache ("Corvane@@Cache@@Temp/<address>.xml" per
    // document). A URI is http(s), or a local path: read from the work or the pack's folder,
    // written to the work folder (ScriptAPIPaths).
    static String       GetTemporaryFileName    ( const XMLObject *p );
    static bool         IsAllowedURI            ( const String &sURI, bool bRead = false );
    static bool         Send                    ( XMLObject *p, const String &sURI );
    static bool         Receive                 ( XMLObject *p, const String &sURI, const String &sPostData );
    static float        GetSendStatus           ( const XMLObject *p );             // -1 for a bad handle
    static float        GetReceiveStatus        ( XMLObject *p );                   // -1, progress, 1, -2 or -3
};

}} // namespace Corvane::EngineCore
