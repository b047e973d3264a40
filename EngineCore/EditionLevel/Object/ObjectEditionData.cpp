#include "EngineCore/EditionLevel/Object/ObjectEditionData.h"
#include "EngineCore/EditionLevel/EditionBlockReader.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Memory.h"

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

// ---------------------------------------------------------------------------------------------
// Attachment to objects

void ObjectEditionData::AttachToObjects( )
{
    Object::EditionHooks o;
    // The record does not store the transform constraints: every handle starts accepted.
    o.pCreate = []( ) -> ObjectEditionData * {
        ObjectEditionData *p = Memory::New<ObjectEditionData>();
        if (p)
        {
            for (uint16_t iBit = 1; iBit <= kAcceptScaleZ; iBit = uint16_t(iBit << 1)) p->SetConstraint(iBit, true);
        }
        return p;
    };
    o.pDestroy = []( ObjectEditionData *p ) { Memory::Delete(p); };
    o.pCopy = []( ObjectEditionData &d, const ObjectEditionData &oFrom ) { d.Copy(oFrom); };
    // The block appends the levels of detail it holds: a record read again replaces those it had.
    o.pLoad = []( ObjectEditionData &d, File &f ) {
        d.GetShapeEditionData().SetLODCount(0);
        d.Load(f);
    };
    o.pSave = []( const ObjectEditionData &d, File &f ) { d.Save(f); };
    Object::SetEditionHooks(o);
}

}} // namespace Corvane::EngineCore
