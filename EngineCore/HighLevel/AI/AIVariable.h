#pragma once
// The engine's typed script value: nil, number, boolean, string, table, object reference,
// hashtable or XML object. Strings, tables, hashtables and XML documents are owned and copied
// deeply; an object is referenced by (scene ID, object ID) and resolved through the current game,
// so a destroyed object reads back as no object.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/BitField.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/StringHashTable.h"

#include <cstdint>
#include <new>

namespace Corvane { namespace EngineCore {

class File;
class Object;
class XMLObject;

class AIVariable
{
public:
    enum Type : uint8_t
    {
        eTypeNil        = 0,
        eTypeNumber     = 1,
        eTypeString     = 2,
        eTypeBoolean    = 3,
        eTypeTable      = 4,
        eTypeObject     = 5,
        eTypeHashTable  = 6,
        eTypeXMLObject  = 7,
    };
    typedef Array<AIVariable, 0>            TableType;
    typedef StringHashTable<AIVariable, 0>  HashTableType;
    // What a value that scripts fill may hold: tables and hashtables nested, its own included, and
    // their elements in all, nested ones included (a store that would pass either is refused). An
    // XML document among them weighs as many more elements as its nodes and attributes, and
    // kXMLObjectWeight for the store they live in (its first block is 4 KB): a table copied into
    // itself would otherwise hold a million documents.
    static constexpr uint32_t kMaxTableDepth    = 64;
    static constexpr uint32_t kMaxTableElements = 1u << 20;
    static constexpr uint32_t kXMLObjectWeight  = 256;
    static constexpr uint32_t kMaxLoadDepth     = kMaxTableDepth;   // deeper stored tables fail to load

    // Lifetime
                AIVariable          ( )                             { }
                AIVariable          ( const AIVariable &o )         { *this = o; }
    AIVariable &operator=           ( const AIVariable &o );        // type, spare byte, flags, then a deep copy
               ~AIVariable          ( )                             { SetType(eTypeNil); }

    // Type
    uint8_t     GetType             ( ) const                       { return iType; }
    void        SetType             ( uint8_t iNewType );           // frees the old payload; a new container is empty
    void        TakeValue           ( AIVariable &o );              // o's type and payload move here; o becomes nil
    bool        IsNumber            ( ) const                       { return iType == eTypeNumber; }
    bool        IsString            ( ) const                       { return iType == eTypeString; }
    bool        IsBoolean           ( ) const                       { return iType == eTypeBoolean; }
    bool        IsTable             ( ) const                       { return iType == eTypeTable; }
    bool        IsObject            ( ) const                       { return iType == eTypeObject; }
    bool        IsHashTable         ( ) const                       { return iType == eTypeHashTable; }
    bool        IsXMLObject         ( ) const                       { return iType == eTypeXMLObject; }

    // Values (each setter first sets its type; numbers and booleans in line: message delivery and
    // the script bindings set them for every argument)
    void        Set                 ( float f )                     { if (iType != eTypeNumber) SetType(eTypeNumber); u.fNumber = f; }
    void        Set                 ( bool b )                      { if (iType != eTypeBoolean) SetType(eTypeBoolean); u.iBoolean = b ? 1 : 0; }
    void        Set                 ( const String &s )             { SetStringValue(s); }
    void        Set                 ( const Object *p )             { SetObjectValue(p); }
    void        Set                 ( const TableType &a )          { SetTableValue(a); }
    void        Set                 ( const HashTableType &h )      { SetHashTableValue(h); }
    void        Set                 ( const XMLObject &x )          { SetXMLObjectValue(x); }
    float       GetNumberValue      ( ) const                       { return iType == eTypeNumber ? u.fNumber : 0.0f; }
    bool        GetBooleanValue     ( ) const                       { return iType == eTypeBoolean && u.iBoolean != 0; }
    void        SetStringValue      ( const String &s );
    const String &GetStringValue    ( ) const;                      // the empty text unless a string
    void        SetObjectValue      ( const Object *p );            // (scene ID or 0, object ID); null: (0, 0)
    Object     *GetObjectValue      ( ) const;                      // null when gone, to be deleted or no game runs
    uint32_t    GetObjectSceneID    ( ) const                       { return iType == eTypeObject ? u.oObject.iScene : 0; }
    uint32_t    GetObjectID         ( ) const                       { return iType == eTypeObject ? u.oObject.iObject : 0; }
    void        SetTableValue       ( const TableType &a );
    TableType  *GetTableValue       ( ) const                       { return iType == eTypeTable ? u.pTable : nullptr; }
    void        SetHashTableValue   ( const HashTableType &h );
    HashTableType *GetHashTableValue( ) const                       { return iType == eTypeHashTable ? u.pHashTable : nullptr; }
    void        SetXMLObjectValue   ( const XMLObject &x );
    XMLObject  *GetXMLObjectValue   ( ) const                       { return iType == eTypeXMLObject ? u.pXMLObject : nullptr; }

    // Custom flags (bit numbers modulo 32; 16 to 31 address no flag)
    BitField16  GetCustomFlags      ( ) const                       { return oCustomFlags; }
    void        SetCustomFlags      ( BitField16 o )                { oCustomFlags = o; }
    bool        GetCustomFlag       ( uint8_t iBit ) const          { return oCustomFlags.Get(iBit % 32u); }
    void        SetCustomFlag       ( uint8_t iBit, bool b )        { oCustomFlags.Set(iBit % 32u, b); }

    // Status of a user environment variable (0 in step, 1 missing, 2 load, 3 save); copied with the value
    uint16_t    GetStatus           ( ) const                       { return iStatus; }
    void        SetStatus           ( uint16_t i )                  { iStatus = i; }

    // Persistence and maintenance
    bool        Load                ( File &oFile );                // the stored form; true
    bool        Save                ( File &oFile ) const;          // true
    bool        operator==          ( const AIVariable &o ) const;
    bool        operator!=          ( const AIVariable &o ) const   { return !(*this == o); }
    void        InvalidateObjectReferences( const Object *p );      // references to the object become (0, 0)

    // Whether a table or hashtable nests at most iDepth containers (its own included) and holds at
    // most iElements elements in all; iElements keeps what is left. The walk stops at the first excess.
    static bool FitsWithin          ( const TableType &a, uint32_t iDepth, uint32_t &iElements );
    static bool FitsWithin          ( const HashTableType &h, uint32_t iDepth, uint32_t &iElements );

private:
    bool        LoadBounded         ( File &oFile, uint32_t iEnd, uint32_t iDepth );   // false: this value failed
    static void ForgetHandles       ( const void *pPayload );       // the running game's entries naming it die
    static void ForgetNodeHandles   ( const XMLObject *pDocument ); // and those naming its nodes and attributes
    void        InvalidateObjectIDs ( uint32_t iObjectID, uint32_t iSceneID, bool bRuntime );
    void        CopyObjectReference ( const AIVariable &o );
    String     &StringPayload       ( )                             { return *std::launder(reinterpret_cast<String *>(u.aString)); }
    const String &StringPayload     ( ) const                       { return *std::launder(reinterpret_cast<const String *>(u.aString)); }

    uint8_t     iType               = eTypeNil;
    uint8_t     iSpare              = 0;                            // copied, never read
    BitField16  oCustomFlags;
    uint16_t    iStatus             = 0;                            // a user environment variable's status
    union Payload
    {
        uint64_t        aRaw[2];                                    // zeroes the whole payload
        float           fNumber;
        uint8_t         iBoolean;
        struct { uint32_t iScene, iObject; } oObject;
        TableType      *pTable;
        HashTableType  *pHashTable;
        XMLObject      *pXMLObject;
        alignas(String) unsigned char aString[sizeof(String)];
    } u { };
};

}} // namespace Corvane::EngineCore

VELMO_RELOCATABLE(Corvane::EngineCore::AIVariable);
