#pragma once
// Attribute and controller sections of object records from tables: each field has a width, a
// value and the record versions in which it is present, so one table gives the section of any
// version. Malformed forms for the readers' checks: cut short inside (size honest, fields missing),
// claiming more bytes than the record holds, or a chosen field replaced (a huge count).
//     std::vector<SectionField> t = { F32("fov", 0.5f, 19), Str("map", "Water", 27) };
//     ByteWriter w = SectionWriter::Section(t, 52);

#include "support/ByteWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace VelmoTest {

struct SectionField
{
    enum Kind : uint8_t { kU8, kU16, kU32, kF32, kStr, kBytes };
    std::string sName;
    Kind        eKind           = kU32;
    uint32_t    iBits           = 0;                // integer value, or the float's bits
    std::string sText;                              // kStr; kBytes: the bytes as they are
    uint8_t     iMinVersion     = 0;                // present when min <= version <= max
    uint8_t     iMaxVersion     = 255;

    bool        IsPresent       ( uint8_t v ) const { return v >= iMinVersion && v <= iMaxVersion; }
};

SectionField U8F    ( const std::string &sName, uint8_t v, uint8_t iMin = 0, uint8_t iMax = 255 );
SectionField U16F   ( const std::string &sName, uint16_t v, uint8_t iMin = 0, uint8_t iMax = 255 );
SectionField U32F   ( const std::string &sName, uint32_t v, uint8_t iMin = 0, uint8_t iMax = 255 );
SectionField F32F   ( const std::string &sName, float v, uint8_t iMin = 0, uint8_t iMax = 255 );
SectionField StrF   ( const std::string &sName, const std::string &s, uint8_t iMin = 0, uint8_t iMax = 255 );
SectionField BytesF ( const std::string &sName, const std::vector<uint8_t> &a, uint8_t iMin = 0, uint8_t iMax = 255 );  // a nested record
// Three floats x, y, z named name.x, name.y, name.z
void         Vec3F  ( std::vector<SectionField> &a, const std::string &sName, float x, float y, float z, uint8_t iMin = 0, uint8_t iMax = 255 );

class SectionWriter
{
public:
    // The fields present at that version, in order, without the size prefix
    static ByteWriter Body          ( const std::vector<SectionField> &aFields, uint8_t iVersion );
    // The framed section
    static ByteWriter Section       ( const std::vector<SectionField> &aFields, uint8_t iVersion );
    // Framed, but the last iCut bytes of the body are missing (the size tells the truth)
    static ByteWriter Short         ( const std::vector<SectionField> &aFields, uint8_t iVersion, size_t iCut );
    // The size claims iExtra bytes more than follow it
    static ByteWriter Oversized     ( const std::vector<SectionField> &aFields, uint8_t iVersion, uint32_t iExtra );
    // A copy of the table with one named field's value replaced
    static std::vector<SectionField> With( std::vector<SectionField> aFields, const std::string &sName, uint32_t iBits );
};

} // namespace VelmoTest
