#include "EngineCore/EditionLevel/Object/ObjectEditionData.h"
#include "EngineCore/EditionLevel/EditionBlockReader.h"
#include "EngineCore/LowLevel/Core/File.h"

namespace Corvane { namespace EngineCore {

namespace {
constexpr uint8_t kBlockVersion = 3;
}

ObjectEditionData::ObjectEditionData( )
    : sName("Unknown")
{
}

void ObjectEditionData::SetSelected( bool bSelected, bool bImplicitly )
{
    if (!bSelected)
    {
        iState &= ~(kStateSelected | kStateImplicitlySelected);
        return;
    }
    iState |= kStateSelected;
    if (bImplicitly) iState |= kStateImplicitlySelected;
}

bool ObjectEditionData::Copy( const ObjectEditionData &o )
{
    if (&o == this) return true;
    iConstraints    = o.iConstraints;
    iState          = o.iState & ~(kStateSelected | kStateImplicitlySelected | kStateImported);
    iLayer          = o.iLayer;
    sName           = o.sName;
    oShapeEditionData.Copy(o.oShapeEditionData);
    return true;
}

bool ObjectEditionData::Load( File &f )
{
    uint8_t iVersion = 0;
    if (!EditionBlockReader::ReadU8(f, iVersion) || !EditionBlockReader::ReadU32(f, iState)) return false;
    if (iVersion <= 1) return true;
    String s;
    if (!EditionBlockReader::ReadString(f, s)) return false;
    sName = s;
    if (iVersion <= 2) return true;
    return oShapeEditionData.Load(f);
}

bool ObjectEditionData::Save( File &f ) const
{
    f << (unsigned char)kBlockVersion << (unsigned int)iState << sName;
    return oShapeEditionData.Save(f);
}

}} // namespace Corvane::EngineCore
