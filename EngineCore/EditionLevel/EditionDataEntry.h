#pragma once
// One value of an EditionData (EditionData::Entry): a type byte and a 32-bit scalar slot (8- and
// 16-bit values in its low bytes), a text, or an array of one element kind. It owns its value: a
// copy copies it, a change of type or destruction releases it.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class File;

class EditionDataEntry
{
public:
    enum EntryType : uint8_t
    {
        kEntryTypeNone              = 0,
        kEntryTypeString            = 1,
        kEntryTypeUInt8             = 2,
        kEntryTypeUInt16            = 3,
        kEntryTypeUInt32            = 4,
        kEntryTypeInt8              = 5,
        kEntryTypeInt16             = 6,
        kEntryTypeInt32             = 7,
        kEntryTypeFloat32           = 8,
        kEntryTypeArrayOfString     = 16,
        kEntryTypeArrayOfUInt8      = 17,
        kEntryTypeArrayOfUInt16     = 18,
        kEntryTypeArrayOfUInt32     = 19,
        kEntryTypeArrayOfInt8       = 20,
        kEntryTypeArrayOfInt16      = 21,
        kEntryTypeArrayOfInt32      = 22,
        kEntryTypeArrayOfFloat32    = 23,
    };

                EditionDataEntry( )                             { }
                EditionDataEntry( const EditionDataEntry &o )   { *this = o; }
               ~EditionDataEntry( )                             { SetType(kEntryTypeNone); }
    EditionDataEntry &operator=( const EditionDataEntry &o );   // deep copy of the value

    uint8_t     GetType         ( ) const                       { return iType; }
    void        SetType         ( uint8_t iNewType );           // another type releases the value and clears the slot

    // Setters first take the type; the same type keeps the storage
    bool        SetValueAsString        ( const String &v );
    bool        SetValueAsUInt8         ( uint8_t v )           { return SetScalar(kEntryTypeUInt8, v); }
    bool        SetValueAsUInt16        ( uint16_t v )          { return SetScalar(kEntryTypeUInt16, v); }
    bool        SetValueAsUInt32        ( uint32_t v )          { return SetScalar(kEntryTypeUInt32, v); }
    bool        SetValueAsInt8          ( int8_t v )            { return SetScalar(kEntryTypeInt8, uint8_t(v)); }
    bool        SetValueAsInt16         ( int16_t v )           { return SetScalar(kEntryTypeInt16, uint16_t(v)); }
    bool        SetValueAsInt32         ( int32_t v )           { return SetScalar(kEntryTypeInt32, uint32_t(v)); }
    bool        SetValueAsFloat32       ( float v );
    bool        SetValueAsArrayOfString ( const Array<String, 0> &v );
    bool        SetValueAsArrayOfUInt8  ( const Array<uint8_t, 0> &v )  { return SetNumbers(kEntryTypeArrayOfUInt8, v); }
    bool        SetValueAsArrayOfUInt16 ( const Array<uint16_t, 0> &v ) { return SetNumbers(kEntryTypeArrayOfUInt16, v); }
    bool        SetValueAsArrayOfUInt32 ( const Array<uint32_t, 0> &v ) { return SetNumbers(kEntryTypeArrayOfUInt32, v); }
    bool        SetValueAsArrayOfInt8   ( const Array<int8_t, 0> &v )   { return SetNumbers(kEntryTypeArrayOfInt8, v); }
    bool        SetValueAsArrayOfInt16  ( const Array<int16_t, 0> &v )  { return SetNumbers(kEntryTypeArrayOfInt16, v); }
    bool        SetValueAsArrayOfInt32  ( const Array<int32_t, 0> &v )  { return SetNumbers(kEntryTypeArrayOfInt32, v); }
    bool        SetValueAsArrayOfFloat32( const Array<float, 0> &v )    { return SetNumbers(kEntryTypeArrayOfFloat32, v); }

    // Scalar getters read the slot bits of any scalar entry; a text or array getter needs its
    // own type. A getter that does not match gives false and an empty out value.
    bool        GetValueAsString        ( String &v ) const;
    bool        GetValueAsUInt8         ( uint8_t &v ) const;
    bool        GetValueAsUInt16        ( uint16_t &v ) const;
    bool        GetValueAsUInt32        ( uint32_t &v ) const;
    bool        GetValueAsInt8          ( int8_t &v ) const;
    bool        GetValueAsInt16         ( int16_t &v ) const;
    bool        GetValueAsInt32         ( int32_t &v ) const;
    bool        GetValueAsFloat32       ( float &v ) const;
    bool        GetValueAsArrayOfString ( Array<String, 0> &v ) const;
    bool        GetValueAsArrayOfUInt8  ( Array<uint8_t, 0> &v ) const  { return GetNumbers(kEntryTypeArrayOfUInt8, v); }
    bool        GetValueAsArrayOfUInt16 ( Array<uint16_t, 0> &v ) const { return GetNumbers(kEntryTypeArrayOfUInt16, v); }
    bool        GetValueAsArrayOfUInt32 ( Array<uint32_t, 0> &v ) const { return GetNumbers(kEntryTypeArrayOfUInt32, v); }
    bool        GetValueAsArrayOfInt8   ( Array<int8_t, 0> &v ) const   { return GetNumbers(kEntryTypeArrayOfInt8, v); }
    bool        GetValueAsArrayOfInt16  ( Array<int16_t, 0> &v ) const  { return GetNumbers(kEntryTypeArrayOfInt16, v); }
    bool        GetValueAsArrayOfInt32  ( Array<int32_t, 0> &v ) const  { return GetNumbers(kEntryTypeArrayOfInt32, v); }
    bool        GetValueAsArrayOfFloat32( Array<float, 0> &v ) const    { return GetNumbers(kEntryTypeArrayOfFloat32, v); }

    // File encoding of the value (nothing for type 0)
    bool        ReadValue       ( File &f, uint8_t iFileType ); // inside the open section; false when it does not fit
    void        WriteValue      ( File &f ) const;

private:
    static bool IsScalarType    ( uint8_t t )                   { return t <= kEntryTypeFloat32 && t != kEntryTypeString; }
    static uint32_t GetElementSize( uint8_t t );                // numeric arrays: 1, 2 or 4; 0 otherwise
    bool        SetScalar       ( uint8_t iNewType, uint32_t iBits );
    template<class T> bool SetNumbers( uint8_t iNewType, const Array<T, 0> &v );
    template<class T> bool GetNumbers( uint8_t iWantedType, Array<T, 0> &v ) const;
    bool        ResizeNumbers   ( uint32_t iBytes );

    uint8_t             iType   = kEntryTypeNone;
    uint32_t            iSlot   = 0;
    String              sText;
    Array<String, 0>    aTexts;
    Array<uint8_t, 0>   aNumbers;                               // numeric array elements, native layout
};

}} // namespace Corvane::EngineCore

VELMO_RELOCATABLE(Corvane::EngineCore::EditionDataEntry);
