#include "EngineCore/EditionLevel/EditionData.h"
#include "EngineCore/EditionLevel/EditionBlockReader.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/FileUtils.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Corvane { namespace EngineCore {

namespace {

constexpr uint8_t  kFileVersion         = 1;
constexpr uint32_t kSaveCapacity        = 1048576;
constexpr uint32_t kSectionMinSize      = 4;                        // the size field of an empty section

const String &EmptyName( )
{
    static const String s;
    return s;
}

// Where one entry section sits in the stream, found by the first pass of a load
struct PendingEntry
{
    uint32_t    iSection;                                           // offset of the section's size field
    uint32_t    iName;                                              // offset of the name's bytes
    uint32_t    iNameLength;
    uint32_t    iValue;                                             // offset of the value
    uint8_t     iType;
};

} // namespace

// ------------------------------------------------------------------------------------------------
// Queries and changes

EditionData::~EditionData( )
{
}

EditionData &EditionData::operator=( const EditionData &o )
{
    if (&o == this) return *this;
    iFlags = o.iFlags;
    oEntries.Copy(o.oEntries);
    return *this;
}

const String &EditionData::GetEntryNameAt( uint32_t i ) const
{
    return i < oEntries.GetCount() ? *oEntries.GetKeyAt(i) : EmptyName();
}

uint8_t EditionData::GetEntryTypeAt( uint32_t i ) const
{
    return i < oEntries.GetCount() ? oEntries.GetAt(i)->GetType() : uint8_t(kEntryTypeNone);
}

uint8_t EditionData::GetEntryType( const String &sName ) const
{
    const Entry *p = FindEntry(sName);
    return p ? p->GetType() : uint8_t(kEntryTypeNone);
}

bool EditionData::AddEntry( const String &sName )
{
    if (!oEntries.AddEmpty(sName)) return false;
    SetModified(true);
    return true;
}

void EditionData::RemoveEntry( const String &sName )
{
    oEntries.Remove(sName);
    SetModified(true);
}

void EditionData::RemoveAllEntries( )
{
    if (oEntries.IsEmpty()) return;
    oEntries.RemoveAll(true);
    SetModified(true);
}

template<class V> bool EditionData::SetByName( const String &sName, bool (Entry::*pSet)( V ), std::type_identity_t<V> v )
{
    Entry *p = FindEntry(sName);
    if (p == nullptr) return false;
    const bool bResult = (p->*pSet)(v);
    SetModified(true);
    return bResult;
}

bool EditionData::SetEntryValueAsString( const String &n, const String &v )                   { return SetByName<const String &>(n, &Entry::SetValueAsString, v); }
bool EditionData::SetEntryValueAsUInt8( const String &n, uint8_t v )                          { return SetByName<uint8_t>(n, &Entry::SetValueAsUInt8, v); }
bool EditionData::SetEntryValueAsUInt16( const String &n, uint16_t v )                        { return SetByName<uint16_t>(n, &Entry::SetValueAsUInt16, v); }
bool EditionData::SetEntryValueAsUInt32( const String &n, uint32_t v )                        { return SetByName<uint32_t>(n, &Entry::SetValueAsUInt32, v); }
bool EditionData::SetEntryValueAsInt8( const String &n, int8_t v )                            { return SetByName<int8_t>(n, &Entry::SetValueAsInt8, v); }
bool EditionData::SetEntryValueAsInt16( const String &n, int16_t v )                          { return SetByName<int16_t>(n, &Entry::SetValueAsInt16, v); }
bool EditionData::SetEntryValueAsInt32( const String &n, int32_t v )                          { return SetByName<int32_t>(n, &Entry::SetValueAsInt32, v); }
bool EditionData::SetEntryValueAsFloat32( const String &n, float v )                          { return SetByName<float>(n, &Entry::SetValueAsFloat32, v); }
bool EditionData::SetEntryValueAsArrayOfString( const String &n, const Array<String, 0> &v )  { return SetByName<const Array<String, 0> &>(n, &Entry::SetValueAsArrayOfString, v); }
bool EditionData::SetEntryValueAsArrayOfUInt8( const String &n, const Array<uint8_t, 0> &v )  { return SetByName<const Array<uint8_t, 0> &>(n, &Entry::SetValueAsArrayOfUInt8, v); }
bool EditionData::SetEntryValueAsArrayOfUInt16( const String &n, const Array<uint16_t, 0> &v ) { return SetByName<const Array<uint16_t, 0> &>(n, &Entry::SetValueAsArrayOfUInt16, v); }
bool EditionData::SetEntryValueAsArrayOfUInt32( const String &n, const Array<uint32_t, 0> &v ) { return SetByName<const Array<uint32_t, 0> &>(n, &Entry::SetValueAsArrayOfUInt32, v); }
bool EditionData::SetEntryValueAsArrayOfInt8( const String &n, const Array<int8_t, 0> &v )    { return SetByName<const Array<int8_t, 0> &>(n, &Entry::SetValueAsArrayOfInt8, v); }
bool EditionData::SetEntryValueAsArrayOfInt16( const String &n, const Array<int16_t, 0> &v )  { return SetByName<const Array<int16_t, 0> &>(n, &Entry::SetValueAsArrayOfInt16, v); }
bool EditionData::SetEntryValueAsArrayOfInt32( const String &n, const Array<int32_t, 0> &v )  { return SetByName<const Array<int32_t, 0> &>(n, &Entry::SetValueAsArrayOfInt32, v); }
bool EditionData::SetEntryValueAsArrayOfFloat32( const String &n, const Array<float, 0> &v )  { return SetByName<const Array<float, 0> &>(n, &Entry::SetValueAsArrayOfFloat32, v); }

// A missing entry empties the out value like a getter of the wrong kind.
template<class V> bool EditionData::GetByName( const String &sName, bool (Entry::*pGet)( V & ) const, V &v ) const
{
    const Entry *p = FindEntry(sName);
    if (p == nullptr)
    {
        v = V();
        return false;
    }
    return (p->*pGet)(v);
}

bool EditionData::GetEntryValueAsString( const String &n, String &v ) const                   { return GetByName(n, &Entry::GetValueAsString, v); }
bool EditionData::GetEntryValueAsUInt8( const String &n, uint8_t &v ) const                   { return GetByName(n, &Entry::GetValueAsUInt8, v); }
bool EditionData::GetEntryValueAsUInt16( const String &n, uint16_t &v ) const                 { return GetByName(n, &Entry::GetValueAsUInt16, v); }
bool EditionData::GetEntryValueAsUInt32( const String &n, uint32_t &v ) const                 { return GetByName(n, &Entry::GetValueAsUInt32, v); }
bool EditionData::GetEntryValueAsInt8( const String &n, int8_t &v ) const                     { return GetByName(n, &Entry::GetValueAsInt8, v); }
bool EditionData::GetEntryValueAsInt16( const String &n, int16_t &v ) const                   { return GetByName(n, &Entry::GetValueAsInt16, v); }
bool EditionData::GetEntryValueAsInt32( const String &n, int32_t &v ) const                   { return GetByName(n, &Entry::GetValueAsInt32, v); }
bool EditionData::GetEntryValueAsFloat32( const String &n, float &v ) const                   { return GetByName(n, &Entry::GetValueAsFloat32, v); }
bool EditionData::GetEntryValueAsArrayOfString( const String &n, Array<String, 0> &v ) const  { return GetByName(n, &Entry::GetValueAsArrayOfString, v); }
bool EditionData::GetEntryValueAsArrayOfUInt8( const String &n, Array<uint8_t, 0> &v ) const  { return GetByName(n, &Entry::GetValueAsArrayOfUInt8, v); }
bool EditionData::GetEntryValueAsArrayOfUInt16( const String &n, Array<uint16_t, 0> &v ) const { return GetByName(n, &Entry::GetValueAsArrayOfUInt16, v); }
bool EditionData::GetEntryValueAsArrayOfUInt32( const String &n, Array<uint32_t, 0> &v ) const { return GetByName(n, &Entry::GetValueAsArrayOfUInt32, v); }
bool EditionData::GetEntryValueAsArrayOfInt8( const String &n, Array<int8_t, 0> &v ) const    { return GetByName(n, &Entry::GetValueAsArrayOfInt8, v); }
bool EditionData::GetEntryValueAsArrayOfInt16( const String &n, Array<int16_t, 0> &v ) const  { return GetByName(n, &Entry::GetValueAsArrayOfInt16, v); }
bool EditionData::GetEntryValueAsArrayOfInt32( const String &n, Array<int32_t, 0> &v ) const  { return GetByName(n, &Entry::GetValueAsArrayOfInt32, v); }
bool EditionData::GetEntryValueAsArrayOfFloat32( const String &n, Array<float, 0> &v ) const  { return GetByName(n, &Entry::GetValueAsArrayOfFloat32, v); }

// ------------------------------------------------------------------------------------------------
// Files

bool EditionData::OpenForLoad( File &f, const String &sFileName )
{
    if (sFileName.IsEmpty())
    {
        Log::Warning(3, "Trying to load a edition file with an empty name");
        return false;
    }
    if (!f.OpenForLoad(sFileName.GetSafeBuffer(), true)) return false;
    if (f.GetLength() != 0) return true;
    f.Close();
    return false;
}

bool EditionData::OpenForSave( File &f, const String &sFileName )
{
    if (sFileName.IsEmpty())
    {
        Log::Warning(3, "Trying to save an edition file with no file name");
        return false;
    }
    return f.OpenForSave(sFileName.GetSafeBuffer(), true, kSaveCapacity);
}

bool EditionData::CheckHeader( File &f, uint8_t &iVersion )
{
    // The tag is three letters: a longer length is refused before its bytes are read.
    String sTag;
    if (f.GetReadBytesLeft() < 4) return false;
    uint32_t n = 0;
    EditionBlockReader::ReadU32(f, n);
    if (n != 3 || f.GetReadBytesLeft() < 4) return false;
    f.Backward(4);
    EditionBlockReader::ReadString(f, sTag);
    if (!(sTag == "NcX") && !(sTag == "NcI") && !(sTag == "NcP")) return false;
    return EditionBlockReader::ReadU8(f, iVersion);
}

bool EditionData::OpenForLoadAndCheckHeader( File &f, const String &sFileName, uint8_t &iVersion )
{
    if (!OpenForLoad(f, sFileName)) return false;
    if (CheckHeader(f, iVersion)) return true;
    f.Close();
    return false;
}

bool EditionData::OpenForSaveAndSaveHeader( File &f, const String &sFileName, uint8_t iVersion )
{
    if (!OpenForSave(f, sFileName)) return false;
    f << String("NcX") << (unsigned char)iVersion;
    return true;
}

bool EditionData::Load( const String &sFileName )
{
    RemoveAllEntries();
    File f;
    uint8_t iVersion = 0;
    if (!OpenForLoadAndCheckHeader(f, sFileName, iVersion)) return false;
    const bool bLoaded = LoadEntries(f);
    f.Close();
    if (bLoaded) SetModified(false);
    return bLoaded;
}

// Two passes: the sections are walked once to find each name, type and value, then the entries
// are taken in table order (a stable sort keeps the first of equal names) and their values read.
// A file in any order thus loads in n log n, and a damaged section leaves no partial table.
bool EditionData::LoadEntries( File &f )
{
    uint32_t n = 0;
    if (!EditionBlockReader::ReadU32(f, n) || n > f.GetReadBytesLeft() / kSectionMinSize) return false;
    std::vector<PendingEntry> aPending;
    aPending.reserve(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        PendingEntry o {};
        o.iSection = f.GetOffset();
        if (!f.TryBeginReadSection()) return false;
        const bool bRead = EditionBlockReader::ReadStringView(f, o.iName, o.iNameLength) && EditionBlockReader::ReadU8(f, o.iType);
        o.iValue = f.GetOffset();
        f.EndReadSection();
        if (!bRead) return false;
        aPending.push_back(o);
    }

    const uint8_t *pBytes = f.GetStream().GetData();
    const auto Less = [pBytes]( const PendingEntry &a, const PendingEntry &b )
    {
        if (a.iNameLength != b.iNameLength) return a.iNameLength < b.iNameLength;
        return a.iNameLength != 0 && std::memcmp(pBytes + a.iName, pBytes + b.iName, a.iNameLength) < 0;
    };
    std::stable_sort(aPending.begin(), aPending.end(), Less);

    oEntries.Reserve(uint32_t(aPending.size()));
    const PendingEntry *pLast = nullptr;
    for (const PendingEntry &o : aPending)
    {
        if (pLast && !Less(*pLast, o)) continue;                    // a repeated name: the first one holds
        pLast = &o;
        String sName;
        if (o.iNameLength) sName.AddData(o.iNameLength, reinterpret_cast<const char *>(pBytes + o.iName));
        if (!oEntries.AddEmpty(sName))
        {
            oEntries.RemoveAll(true);
            return false;
        }
        f.Goto(o.iSection);
        f.TryBeginReadSection();
        f.Goto(o.iValue);
        const bool bRead = oEntries.GetAt(oEntries.GetCount() - 1)->ReadValue(f, o.iType);
        f.EndReadSection();
        if (!bRead)
        {
            oEntries.RemoveAll(true);
            return false;
        }
    }
    return true;
}

void EditionData::SaveEntries( File &f ) const
{
    f << (unsigned int)oEntries.GetCount();
    for (uint32_t i = 0; i < oEntries.GetCount(); ++i)
    {
        f.BeginWriteSection();
        const Entry *p = oEntries.GetAt(i);
        f << *oEntries.GetKeyAt(i) << (unsigned char)p->GetType();
        p->WriteValue(f);
        f.EndWriteSection();
    }
}

bool EditionData::Save( const String &sFileName )
{
    File f;
    if (!OpenForSaveAndSaveHeader(f, sFileName, kFileVersion)) return false;
    SaveEntries(f);
    // Written beside the target and renamed over it; the result says whether it reached the disk.
    const bool bWritten = FileUtils::SaveFileBuffer(FileUtils::kPool0, f.GetFilePath(), f.GetStream());
    f.Discard();
    if (!bWritten) return false;
    SetModified(false);
    return true;
}

}} // namespace Corvane::EngineCore
