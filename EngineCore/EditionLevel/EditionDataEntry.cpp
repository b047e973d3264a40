#include "EngineCore/EditionLevel/EditionDataEntry.h"
#include "EngineCore/EditionLevel/EditionBlockReader.h"
#include "EngineCore/LowLevel/Core/File.h"

#include <cstring>

namespace Corvane { namespace EngineCore {


EditionDataEntry &EditionDataEntry::operator=( const EditionDataEntry &o )
{
    if (&o == this) return *this;
    SetType(o.iType);
    iSlot = o.iSlot;
    sText = o.sText;
    aTexts.Copy(o.aTexts);
    aNumbers.Copy(o.aNumbers);
    return *this;
}

void EditionDataEntry::SetType( uint8_t iNewType )
{
    if (iNewType == iType) return;
    sText.Empty();
    aTexts.RemoveAll(true);
    aNumbers.RemoveAll(true);
    iSlot = 0;
    iType = iNewType;
}

uint32_t EditionDataEntry::GetElementSize( uint8_t t )
{
    switch (t)
    {
        case kEntryTypeArrayOfUInt8:   case kEntryTypeArrayOfInt8:   return 1;
        case kEntryTypeArrayOfUInt16:  case kEntryTypeArrayOfInt16:  return 2;
        case kEntryTypeArrayOfUInt32:  case kEntryTypeArrayOfInt32:
        case kEntryTypeArrayOfFloat32: return 4;
        default: return 0;
    }
}

bool EditionDataEntry::SetScalar( uint8_t iNewType, uint32_t iBits )
{
    SetType(iNewType);
    iSlot = iBits;
    return true;
}

bool EditionDataEntry::SetValueAsFloat32( float v )
{
    uint32_t i;
    std::memcpy(&i, &v, 4);
    return SetScalar(kEntryTypeFloat32, i);
}

bool EditionDataEntry::SetValueAsString( const String &v )
{
    SetType(kEntryTypeString);
    sText = v;
    return true;
}

bool EditionDataEntry::SetValueAsArrayOfString( const Array<String, 0> &v )
{
    SetType(kEntryTypeArrayOfString);
    if (&v != &aTexts) aTexts.Copy(v);
    return true;
}

bool EditionDataEntry::ResizeNumbers( uint32_t iBytes )
{
    aNumbers.RemoveAll(false);
    if (iBytes == 0) return true;
    if (!aNumbers.Reserve(iBytes)) return false;
    return aNumbers.AddEmpty(iBytes, false) != Array<uint8_t, 0>::kInvalidIndex;
}

template<class T> bool EditionDataEntry::SetNumbers( uint8_t iNewType, const Array<T, 0> &v )
{
    SetType(iNewType);
    const uint64_t iBytes = uint64_t(v.GetCount()) * sizeof(T);
    if (iBytes > 0xFFFFFFF0ull || !ResizeNumbers(uint32_t(iBytes))) return false;
    if (iBytes) std::memcpy(aNumbers.GetData(), v.GetData(), size_t(iBytes));
    return true;
}

template<class T> bool EditionDataEntry::GetNumbers( uint8_t iWantedType, Array<T, 0> &v ) const
{
    v.RemoveAll(false);
    if (iType != iWantedType) return false;
    const uint32_t n = aNumbers.GetCount() / uint32_t(sizeof(T));
    if (n == 0) return true;
    if (!v.Reserve(n) || v.AddEmpty(n, false) == Array<T, 0>::kInvalidIndex)
    {
        v.RemoveAll(false);
        return false;
    }
    std::memcpy(v.GetData(), aNumbers.GetData(), size_t(n) * sizeof(T));
    return true;
}

bool EditionDataEntry::GetValueAsString( String &v ) const
{
    v.Empty();
    if (iType != kEntryTypeString) return false;
    v = sText;
    return true;
}

bool EditionDataEntry::GetValueAsArrayOfString( Array<String, 0> &v ) const
{
    v.RemoveAll(false);
    if (iType != kEntryTypeArrayOfString) return false;
    v.Copy(aTexts);
    return true;
}

bool EditionDataEntry::GetValueAsUInt8( uint8_t &v ) const
{
    v = IsScalarType(iType) ? uint8_t(iSlot) : 0;
    return IsScalarType(iType);
}

bool EditionDataEntry::GetValueAsUInt16( uint16_t &v ) const
{
    v = IsScalarType(iType) ? uint16_t(iSlot) : 0;
    return IsScalarType(iType);
}

bool EditionDataEntry::GetValueAsUInt32( uint32_t &v ) const
{
    v = IsScalarType(iType) ? iSlot : 0;
    return IsScalarType(iType);
}

bool EditionDataEntry::GetValueAsInt8( int8_t &v ) const
{
    v = IsScalarType(iType) ? int8_t(uint8_t(iSlot)) : 0;
    return IsScalarType(iType);
}

bool EditionDataEntry::GetValueAsInt16( int16_t &v ) const
{
    v = IsScalarType(iType) ? int16_t(uint16_t(iSlot)) : 0;
    return IsScalarType(iType);
}

bool EditionDataEntry::GetValueAsInt32( int32_t &v ) const
{
    v = IsScalarType(iType) ? int32_t(iSlot) : 0;
    return IsScalarType(iType);
}

bool EditionDataEntry::GetValueAsFloat32( float &v ) const
{
    const uint32_t i = IsScalarType(iType) ? iSlot : 0;
    std::memcpy(&v, &i, 4);
    return IsScalarType(iType);
}

// Values are read field by field in little-endian order and only when they fit in the section.
bool EditionDataEntry::ReadValue( File &f, uint8_t iFileType )
{
    switch (iFileType)
    {
        case kEntryTypeString:
        {
            String s;
            if (!EditionBlockReader::ReadString(f, s)) return false;
            return SetValueAsString(s);
        }
        case kEntryTypeUInt8: case kEntryTypeInt8:
        {
            uint8_t v = 0;
            return EditionBlockReader::ReadU8(f, v) && SetScalar(iFileType, v);
        }
        case kEntryTypeUInt16: case kEntryTypeInt16:
        {
            uint16_t v = 0;
            return EditionBlockReader::ReadU16(f, v) && SetScalar(iFileType, v);
        }
        case kEntryTypeUInt32: case kEntryTypeInt32: case kEntryTypeFloat32:
        {
            uint32_t v = 0;
            return EditionBlockReader::ReadU32(f, v) && SetScalar(iFileType, v);
        }
        case kEntryTypeArrayOfString:
        {
            uint32_t n = 0;
            // Every text takes at least its 4-byte count: a larger count cannot be in the section.
            if (!EditionBlockReader::ReadU32(f, n) || n > f.GetReadBytesLeft() / 4) return false;
            SetType(iFileType);
            aTexts.RemoveAll(false);
            if (!aTexts.Reserve(n)) return false;
            for (uint32_t i = 0; i < n; ++i)
            {
                String s;
                if (!EditionBlockReader::ReadString(f, s) || aTexts.Add(s) == Array<String, 0>::kInvalidIndex) return false;
            }
            return true;
        }
        default:
            break;
    }
    const uint32_t iSize = GetElementSize(iFileType);
    if (iSize == 0) return true;                                    // unknown: stays of type 0
    uint32_t n = 0;
    if (!EditionBlockReader::ReadU32(f, n) || n > f.GetReadBytesLeft() / iSize) return false;
    SetType(iFileType);
    if (!ResizeNumbers(n * iSize)) return false;
    uint8_t *p = aNumbers.GetData();
    for (uint32_t i = 0; i < n; ++i, p += iSize)
    {
        if (iSize == 1)
        {
            uint8_t v = 0;
            EditionBlockReader::ReadU8(f, v);
            *p = v;
        }
        else if (iSize == 2)
        {
            uint16_t v = 0;
            EditionBlockReader::ReadU16(f, v);
            std::memcpy(p, &v, 2);
        }
        else
        {
            uint32_t v = 0;
            EditionBlockReader::ReadU32(f, v);
            std::memcpy(p, &v, 4);
        }
    }
    return true;
}

void EditionDataEntry::WriteValue( File &f ) const
{
    switch (iType)
    {
        case kEntryTypeString:  f << sText; return;
        case kEntryTypeUInt8:   case kEntryTypeInt8:   f << (unsigned char)iSlot; return;
        case kEntryTypeUInt16:  case kEntryTypeInt16:  f << (unsigned short)iSlot; return;
        case kEntryTypeUInt32:  case kEntryTypeInt32:
        case kEntryTypeFloat32: f << (unsigned int)iSlot; return;
        case kEntryTypeArrayOfString:
            f << (unsigned int)aTexts.GetCount();
            for (const String &s : aTexts) f << s;
            return;
        default:
            break;
    }
    const uint32_t iSize = GetElementSize(iType);
    if (iSize == 0) return;
    const uint32_t n = aNumbers.GetCount() / iSize;
    f << (unsigned int)n;
    const uint8_t *p = aNumbers.GetData();
    for (uint32_t i = 0; i < n; ++i, p += iSize)
    {
        if (iSize == 1) f << (unsigned char)*p;
        else if (iSize == 2)
        {
            uint16_t v;
            std::memcpy(&v, p, 2);
            f << (unsigned short)v;
        }
        else
        {
            uint32_t v;
            std::memcpy(&v, p, 4);
            f << (unsigned int)v;
        }
    }
}

// The element kinds the inline setters and getters use
#define VELMO_EDITION_NUMBERS(T)                                                                    \
    template bool EditionDataEntry::SetNumbers<T>( uint8_t, const Array<T, 0> & );                  \
    template bool EditionDataEntry::GetNumbers<T>( uint8_t, Array<T, 0> & ) const;
VELMO_EDITION_NUMBERS(uint8_t)
VELMO_EDITION_NUMBERS(uint16_t)
VELMO_EDITION_NUMBERS(uint32_t)
VELMO_EDITION_NUMBERS(int8_t)
VELMO_EDITION_NUMBERS(int16_t)
VELMO_EDITION_NUMBERS(int32_t)
VELMO_EDITION_NUMBERS(float)
#undef VELMO_EDITION_NUMBERS

}} // namespace Corvane::EngineCore
