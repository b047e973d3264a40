#pragma once
// A bag of typed, named values that authoring tools attach to what they edit, kept in a small
// file of its own (common resource header, then one size-prefixed section per entry). Entries are
// kept in the String order (shorter names first, then bytes); index queries and the file follow it.
// Hosts derive a class: construction is protected.

#include "EngineCore/EditionLevel/EditionDataEntry.h"
#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/StringHashTable.h"

#include <cstdint>
#include <type_traits>

namespace Corvane { namespace EngineCore {

class File;

class EditionData
{
public:
    using Entry     = EditionDataEntry;
    using EntryType = EditionDataEntry::EntryType;
    using enum EditionDataEntry::EntryType;

    static constexpr uint32_t kFlagModified = 0x01;

    // Lifetime
    virtual    ~EditionData         ( );
    EditionData &operator=          ( const EditionData &o );       // flags and all entries

    // Queries
    bool        HasBeenModified     ( ) const                       { return (iFlags & kFlagModified) != 0; }
    bool        HasEntries          ( ) const                       { return !oEntries.IsEmpty(); }
    uint32_t    GetEntryCount       ( ) const                       { return oEntries.GetCount(); }
    bool        HasEntry            ( const String &sName ) const   { return oEntries.Contains(sName); }
    const String &GetEntryNameAt    ( uint32_t i ) const;           // empty past the count
    uint8_t     GetEntryTypeAt      ( uint32_t i ) const;           // 0 past the count
    uint8_t     GetEntryType        ( const String &sName ) const;  // 0 when absent

    // Changes
    bool        AddEntry            ( const String &sName );        // false when present
    void        RemoveEntry         ( const String &sName );        // modified even when absent
    void        RemoveAllEntries    ( );                            // modified only when there were entries

    // Values by name: false when there is no such entry (an entry is added first)
    bool        SetEntryValueAsString           ( const String &sName, const String &v );
    bool        SetEntryValueAsUInt8            ( const String &sName, uint8_t v );
    bool        SetEntryValueAsUInt16           ( const String &sName, uint16_t v );
    bool        SetEntryValueAsUInt32           ( const String &sName, uint32_t v );
    bool        SetEntryValueAsInt8             ( const String &sName, int8_t v );
    bool        SetEntryValueAsInt16            ( const String &sName, int16_t v );
    bool        SetEntryValueAsInt32            ( const String &sName, int32_t v );
    bool        SetEntryValueAsFloat32          ( const String &sName, float v );
    bool        SetEntryValueAsArrayOfString    ( const String &sName, const Array<String, 0> &v );
    bool        SetEntryValueAsArrayOfUInt8     ( const String &sName, const Array<uint8_t, 0> &v );
    bool        SetEntryValueAsArrayOfUInt16    ( const String &sName, const Array<uint16_t, 0> &v );
    bool        SetEntryValueAsArrayOfUInt32    ( const String &sName, const Array<uint32_t, 0> &v );
    bool        SetEntryValueAsArrayOfInt8      ( const String &sName, const Array<int8_t, 0> &v );
    bool        SetEntryValueAsArrayOfInt16     ( const String &sName, const Array<int16_t, 0> &v );
    bool        SetEntryValueAsArrayOfInt32     ( const String &sName, const Array<int32_t, 0> &v );
    bool        SetEntryValueAsArrayOfFloat32   ( const String &sName, const Array<float, 0> &v );
    bool        GetEntryValueAsString           ( const String &sName, String &v ) const;
    bool        GetEntryValueAsUInt8            ( const String &sName, uint8_t &v ) const;
    bool        GetEntryValueAsUInt16           ( const String &sName, uint16_t &v ) const;
    bool        GetEntryValueAsUInt32           ( const String &sName, uint32_t &v ) const;
    bool        GetEntryValueAsInt8             ( const String &sName, int8_t &v ) const;
    bool        GetEntryValueAsInt16            ( const String &sName, int16_t &v ) const;
    bool        GetEntryValueAsInt32            ( const String &sName, int32_t &v ) const;
    bool        GetEntryValueAsFloat32          ( const String &sName, float &v ) const;
    bool        GetEntryValueAsArrayOfString    ( const String &sName, Array<String, 0> &v ) const;
    bool        GetEntryValueAsArrayOfUInt8     ( const String &sName, Array<uint8_t, 0> &v ) const;
    bool        GetEntryValueAsArrayOfUInt16    ( const String &sName, Array<uint16_t, 0> &v ) const;
    bool        GetEntryValueAsArrayOfUInt32    ( const String &sName, Array<uint32_t, 0> &v ) const;
    bool        GetEntryValueAsArrayOfInt8      ( const String &sName, Array<int8_t, 0> &v ) const;
    bool        GetEntryValueAsArrayOfInt16     ( const String &sName, Array<int16_t, 0> &v ) const;
    bool        GetEntryValueAsArrayOfInt32     ( const String &sName, Array<int32_t, 0> &v ) const;
    bool        GetEntryValueAsArrayOfFloat32   ( const String &sName, Array<float, 0> &v ) const;

    // Files (the caller names them)
    bool        Load                ( const String &sFileName );    // false: no entries left
    bool        Save                ( const String &sFileName );    // written beside and renamed over

protected:
                EditionData         ( )                             { }
                EditionData         ( const EditionData &o )        : iFlags(o.iFlags), oEntries(o.oEntries) { }

    bool        OpenForLoad         ( File &f, const String &sFileName );  // warns on an empty name; false when missing or empty
    bool        OpenForSave         ( File &f, const String &sFileName );  // warns on an empty name
    bool        OpenForLoadAndCheckHeader( File &f, const String &sFileName, uint8_t &iVersion );
    bool        OpenForSaveAndSaveHeader ( File &f, const String &sFileName, uint8_t iVersion );
    static bool CheckHeader         ( File &f, uint8_t &iVersion ); // "NcP", "NcI" or "NcX", any version
    bool        LoadEntries         ( File &f );                    // count and sections at the cursor; all or nothing
    void        SaveEntries         ( File &f ) const;
    void        SetModified         ( bool b )                      { iFlags = b ? (iFlags | kFlagModified) : (iFlags & ~kFlagModified); }

private:
    Entry      *FindEntry           ( const String &sName )         { return oEntries.Get(sName); }
    const Entry *FindEntry          ( const String &sName ) const   { return oEntries.Get(sName); }
    template<class V> bool GetByName( const String &sName, bool (Entry::*pGet)( V & ) const, V &v ) const;
    template<class V> bool SetByName( const String &sName, bool (Entry::*pSet)( V ), std::type_identity_t<V> v );

    uint32_t    iFlags              = 0;
    StringHashTable<Entry, 0> oEntries;                             // keyed by entry name
};

}} // namespace Corvane::EngineCore
