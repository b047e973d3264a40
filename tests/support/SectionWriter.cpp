/*
 * Builds binary sections from field tables in two steps: small factories turn a value into a
 * SectionField holding its raw bits or text, and Body later writes the fields present at the
 * requested version, in table order. Section, Short and Oversized all start from Body and differ
 * in the size prefix and in how many body bytes follow it. With edits a table beforehand, to
 * change a value but not the layout.
 */
#include "support/SectionWriter.h"

#include <cstring>

namespace VelmoTest {

namespace {

SectionField Make( const std::string &sName, SectionField::Kind e, uint32_t iBits, uint8_t iMin, uint8_t iMax )
{
    SectionField f;
    f.sName = sName;
    f.eKind = e;
    f.iBits = iBits;
    f.iMinVersion = iMin;
    f.iMaxVersion = iMax;
    return f;
}

// Copies the bit pattern instead of converting the value: 0.5f becomes 0x3F000000, where a cast
// would give 0.
uint32_t Bits( float v )
{
    uint32_t i;
    std::memcpy(&i, &v, 4);
    return i;
}

} // namespace

SectionField U8F ( const std::string &n, uint8_t v, uint8_t a, uint8_t b )  { return Make(n, SectionField::kU8, v, a, b); }
SectionField U16F( const std::string &n, uint16_t v, uint8_t a, uint8_t b ) { return Make(n, SectionField::kU16, v, a, b); }
SectionField U32F( const std::string &n, uint32_t v, uint8_t a, uint8_t b ) { return Make(n, SectionField::kU32, v, a, b); }
SectionField F32F( const std::string &n, float v, uint8_t a, uint8_t b )    { return Make(n, SectionField::kF32, Bits(v), a, b); }

SectionField StrF( const std::string &n, const std::string &s, uint8_t a, uint8_t b )
{
    SectionField f = Make(n, SectionField::kStr, 0, a, b);
    f.sText = s;
    return f;
}

SectionField BytesF( const std::string &n, const std::vector<uint8_t> &a, uint8_t iMin, uint8_t iMax )
{
    SectionField f = Make(n, SectionField::kBytes, 0, iMin, iMax);
    f.sText.assign(a.begin(), a.end());
    return f;
}

void Vec3F( std::vector<SectionField> &a, const std::string &n, float x, float y, float z, uint8_t iMin, uint8_t iMax )
{
    a.push_back(F32F(n + ".x", x, iMin, iMax));
    a.push_back(F32F(n + ".y", y, iMin, iMax));
    a.push_back(F32F(n + ".z", z, iMin, iMax));
}

ByteWriter SectionWriter::Body( const std::vector<SectionField> &aFields, uint8_t v )
{
    ByteWriter w;
    for (const SectionField &f : aFields)
    {
        if (!f.IsPresent(v)) continue;
        switch (f.eKind)
        {
            // The kind fixes the width, so larger bits put in by With are cut here: 300 in a kU8
            // field is written as 44.
            case SectionField::kU8:  w.U8(uint8_t(f.iBits)); break;
            case SectionField::kU16: w.U16(uint16_t(f.iBits)); break;
            case SectionField::kU32:
            case SectionField::kF32: w.U32(f.iBits); break;
            case SectionField::kStr: w.Str(f.sText); break;
            case SectionField::kBytes: w.Chars(f.sText); break;
        }
    }
    return w;
}

ByteWriter SectionWriter::Section( const std::vector<SectionField> &aFields, uint8_t v )
{
    const ByteWriter b = Body(aFields, v);
    ByteWriter w;
    w.U32(uint32_t(b.Size())).Bytes(b.Data());
    return w;
}

ByteWriter SectionWriter::Short( const std::vector<SectionField> &aFields, uint8_t v, size_t iCut )
{
    ByteWriter b = Body(aFields, v);
    // Stops at 0 because the subtraction is unsigned: a body of 10 bytes with iCut 3 keeps 7, and
    // with iCut 12 keeps none rather than wrapping to a huge size.
    const size_t n = iCut < b.Size() ? b.Size() - iCut : 0;
    ByteWriter w;
    w.U32(uint32_t(n)).Bytes(b.Ptr(), n);
    return w;
}

ByteWriter SectionWriter::Oversized( const std::vector<SectionField> &aFields, uint8_t v, uint32_t iExtra )
{
    const ByteWriter b = Body(aFields, v);
    ByteWriter w;
    // With a body of 10 bytes and iExtra 5 the prefix says 15 while 10 follow.
    w.U32(uint32_t(b.Size()) + iExtra).Bytes(b.Data());
    return w;
}

std::vector<SectionField> SectionWriter::With( std::vector<SectionField> aFields, const std::string &sName, uint32_t iBits )
{
    // Changes every field of that name; when none matches, the table comes back as it was. Only
    // iBits is replaced, so string and byte fields are still written from sText, and a float needs
    // its bit pattern here.
    for (SectionField &f : aFields)
        if (f.sName == sName) f.iBits = iBits;
    return aFields;
}

} // namespace VelmoTest
