#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Xml/XMLNodeStore.h"
#include "EngineCore/HighLevel/Xml/XMLObject.h"
#include "EngineCore/HighLevel/Xml/XMLTemplate.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/Kernel/Kernel.h"

#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

const String &EmptyText( )
{
    static const String s;
    return s;
}

// Bytes left before the end of the enclosing section (or of the stream).
uint32_t Left( const File &oFile, uint32_t iEnd )
{
    const uint32_t iOffset = oFile.GetOffset();
    return iOffset < iEnd ? iEnd - iOffset : 0;
}

// A stored string: 32-bit length, then the characters; a length past the section fails.
bool ReadText( File &oFile, uint32_t iEnd, String &sOut )
{
    sOut.Empty();
    if (Left(oFile, iEnd) < 4) return false;
    unsigned int n = 0;
    oFile >> n;
    if (n > Left(oFile, iEnd)) return false;
    if (n)
    {
        sOut.AddData(n, reinterpret_cast<const char *>(oFile.GetStream().GetData(oFile.GetOffset())));
        oFile.Forward(n);
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Type and copies

// A table, hashtable or XML document that dies may be named by handles of the running AI call:
// they must not reach freed memory. Only entries of those kinds are looked for, and only while
// some exist.
void AIVariable::ForgetHandles( const void *pPayload )
{
    const Game *pGame = Kernel::GetInstance()->GetCurrentGame();
    AIStack *pStack = pGame ? pGame->GetAIStack() : nullptr;
    if (pStack && pStack->HasValueHandles()) pStack->ForgetTemporaryHandles(pPayload);
}

// The elements and attributes of a document whose content goes away
void AIVariable::ForgetNodeHandles( const XMLObject *pDocument )
{
    const Game *pGame = Kernel::GetInstance()->GetCurrentGame();
    AIStack *pStack = pGame ? pGame->GetAIStack() : nullptr;
    if (pStack && pDocument) pStack->ForgetXMLBranchHandles(&pDocument->GetDocument());
}

void AIVariable::SetType( uint8_t iNewType )
{
    if (iNewType == iType) return;
    switch (iType)
    {
        case eTypeString:
            StringPayload().~String();
            break;
        case eTypeTable:
            if (u.pTable)
            {
                ForgetHandles(u.pTable);
                u.pTable->RemoveAll(true, true);
                Memory::Delete(u.pTable);
            }
            break;
        case eTypeHashTable:
            if (u.pHashTable)
            {
                ForgetHandles(u.pHashTable);
                u.pHashTable->RemoveAll(true);
                Memory::Delete(u.pHashTable);
            }
            break;
        case eTypeXMLObject:
            if (u.pXMLObject)
            {
                ForgetHandles(u.pXMLObject);
                ForgetNodeHandles(u.pXMLObject);
                Memory::Delete(u.pXMLObject);
            }
            break;
        default:
            break;
    }
    u.aRaw[0] = u.aRaw[1] = 0;
    iType = iNewType;
    // New containers start empty; a failed allocation leaves a null pointer that every access checks.
    switch (iType)
    {
        case eTypeString:       new (u.aString) String(); break;
        case eTypeTable:        u.pTable = Memory::New<TableType>(); break;
        case eTypeHashTable:    u.pHashTable = Memory::New<HashTableType>(); break;
        case eTypeXMLObject:    u.pXMLObject = Memory::New<XMLObject>(); break;
        default:                break;
    }
}

// The payload moves as raw bytes: strings and containers are relocatable, and o forgets it
// without freeing it. Custom flags and status stay as they were on both sides.
void AIVariable::TakeValue( AIVariable &o )
{
    if (&o == this) return;
    SetType(eTypeNil);
    std::memcpy(static_cast<void *>(&u), static_cast<const void *>(&o.u), sizeof u);
    iType = o.iType;
    o.u.aRaw[0] = o.u.aRaw[1] = 0;
    o.iType = eTypeNil;
}

AIVariable &AIVariable::operator=( const AIVariable &o )
{
    if (&o == this) return *this;
    SetType(eTypeNil);
    iSpare = o.iSpare;
    oCustomFlags = o.oCustomFlags;
    iStatus = o.iStatus;
    switch (o.iType)
    {
        case eTypeNumber:       Set(o.u.fNumber); break;
        case eTypeBoolean:      Set(o.u.iBoolean != 0); break;
        case eTypeString:       SetStringValue(o.StringPayload()); break;
        case eTypeTable:        if (o.u.pTable) SetTableValue(*o.u.pTable); else SetType(eTypeTable); break;
        case eTypeHashTable:    if (o.u.pHashTable) SetHashTableValue(*o.u.pHashTable); else SetType(eTypeHashTable); break;
        case eTypeXMLObject:    if (o.u.pXMLObject) SetXMLObjectValue(*o.u.pXMLObject); else SetType(eTypeXMLObject); break;
        case eTypeObject:       CopyObjectReference(o); break;
        default:                SetType(o.iType); break;
    }
    return *this;
}

// ---------------------------------------------------------------------------------------------
// Values

void AIVariable::SetStringValue( const String &s )
{
    SetType(eTypeString);
    // The empty text never holds a buffer.
    if (s.IsEmpty()) StringPayload().Empty();
    else if (&s != &StringPayload()) StringPayload() = s;
}

const String &AIVariable::GetStringValue( ) const
{
    return iType == eTypeString ? StringPayload() : EmptyText();
}

void AIVariable::SetTableValue( const TableType &a )
{
    if (iType == eTypeTable && u.pTable == &a) return;
    // A source inside this value's own table survives the clearing as a copy.
    const bool bOwn = iType == eTypeTable && u.pTable;
    if (bOwn)
    {
        TableType aCopy(a);
        u.pTable->RemoveAll(true, true);
        for (uint32_t i = 0; i < aCopy.GetCount(); ++i) u.pTable->Add(aCopy[i]);
        return;
    }
    SetType(eTypeTable);
    if (u.pTable == nullptr) return;
    u.pTable->Reserve(a.GetCount());
    for (uint32_t i = 0; i < a.GetCount(); ++i) u.pTable->Add(a[i]);
}

void AIVariable::SetHashTableValue( const HashTableType &h )
{
    SetType(eTypeHashTable);
    if (u.pHashTable && u.pHashTable != &h) u.pHashTable->Copy(h);
}

void AIVariable::SetXMLObjectValue( const XMLObject &x )
{
    SetType(eTypeXMLObject);
    if (u.pXMLObject == nullptr || u.pXMLObject == &x) return;
    ForgetNodeHandles(u.pXMLObject);
    if (x.GetXMLTemplate()) u.pXMLObject->CreateFromResource(x.GetXMLTemplate());
    else *u.pXMLObject = x;
}

// ---------------------------------------------------------------------------------------------
// Object references

// The copy of a reference is the object it resolves to now: a vanished object, or one copied while
// no game runs, becomes the null reference. A resolved object has exactly the stored identifiers.
void AIVariable::CopyObjectReference( const AIVariable &o )
{
    SetType(eTypeObject);
    if (o.GetObjectValue() == nullptr) return;
    u.oObject.iScene  = o.u.oObject.iScene;
    u.oObject.iObject = o.u.oObject.iObject;
}

void AIVariable::InvalidateObjectIDs( uint32_t iObjectID, uint32_t iSceneID, bool bRuntime )
{
    switch (iType)
    {
        case eTypeTable:
            if (u.pTable) for (uint32_t i = 0; i < u.pTable->GetCount(); ++i) (*u.pTable)[i].InvalidateObjectIDs(iObjectID, iSceneID, bRuntime);
            break;
        case eTypeHashTable:
            if (u.pHashTable) for (uint32_t i = 0; i < u.pHashTable->GetCount(); ++i) u.pHashTable->GetAt(i)->InvalidateObjectIDs(iObjectID, iSceneID, bRuntime);
            break;
        case eTypeObject:
            // A runtime object is known by its identifier alone; a scene object also by its scene.
            if (u.oObject.iObject == iObjectID && (bRuntime || (iSceneID != 0 && u.oObject.iScene == iSceneID)))
                u.oObject.iScene = u.oObject.iObject = 0;
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// Bounds

namespace {

// An element fits when it is no container, or when its container fits (the depth left counts it);
// an XML document takes its weight from the elements left
bool ElementFits( const AIVariable &e, uint32_t iDepth, uint32_t &iElements )
{
    if (const AIVariable::TableType *a = e.GetTableValue()) return AIVariable::FitsWithin(*a, iDepth, iElements);
    if (const AIVariable::HashTableType *h = e.GetHashTableValue()) return AIVariable::FitsWithin(*h, iDepth, iElements);
    if (const XMLObject *x = e.GetXMLObjectValue())
    {
        const XMLNodeStore *s = x->GetDocument().GetNodeStore();
        const uint64_t iWeight = uint64_t(AIVariable::kXMLObjectWeight) + (s ? s->GetObjectCount() : 0);
        if (iWeight > iElements) return false;
        iElements -= uint32_t(iWeight);
    }
    return true;
}

} // namespace

// The recursion goes no deeper than iDepth, whatever the value holds
bool AIVariable::FitsWithin( const TableType &a, uint32_t iDepth, uint32_t &iElements )
{
    if (iDepth == 0 || a.GetCount() > iElements) return false;
    iElements -= a.GetCount();
    for (uint32_t i = 0; i < a.GetCount(); ++i) if (!ElementFits(a[i], iDepth - 1, iElements)) return false;
    return true;
}

bool AIVariable::FitsWithin( const HashTableType &h, uint32_t iDepth, uint32_t &iElements )
{
    if (iDepth == 0 || h.GetCount() > iElements) return false;
    iElements -= h.GetCount();
    for (uint32_t i = 0; i < h.GetCount(); ++i) if (!ElementFits(*h.GetAt(i), iDepth - 1, iElements)) return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Comparison

bool AIVariable::operator==( const AIVariable &o ) const
{
    if (iType != o.iType) return false;
    switch (iType)
    {
        case eTypeNumber:       return u.fNumber == o.u.fNumber;
        case eTypeString:       return StringPayload() == o.StringPayload();
        case eTypeBoolean:      return u.iBoolean == o.u.iBoolean;
        case eTypeObject:       return GetObjectValue() == o.GetObjectValue();
        case eTypeTable:
        {
            const uint32_t n = u.pTable ? u.pTable->GetCount() : 0;
            if (n != (o.u.pTable ? o.u.pTable->GetCount() : 0)) return false;
            for (uint32_t i = 0; i < n; ++i) if (!((*u.pTable)[i] == (*o.u.pTable)[i])) return false;
            return true;
        }
        case eTypeHashTable:
        {
            const uint32_t n = u.pHashTable ? u.pHashTable->GetCount() : 0;
            if (n != (o.u.pHashTable ? o.u.pHashTable->GetCount() : 0)) return false;
            for (uint32_t i = 0; i < n; ++i)
            {
                if (!(*u.pHashTable->GetKeyAt(i) == *o.u.pHashTable->GetKeyAt(i))) return false;
                if (!(*u.pHashTable->GetAt(i) == *o.u.pHashTable->GetAt(i))) return false;
            }
            return true;
        }
        default:                return true;                        // nil, XML (contents not compared), unknown
    }
}

// ---------------------------------------------------------------------------------------------
// Stored form

bool AIVariable::Load( File &oFile )
{
    LoadBounded(oFile, oFile.GetLength(), 0);
    return true;
}

// Every count and length is checked against the bytes left in the enclosing section before it is
// used, so a hostile count never sizes an allocation; tables nest at most kMaxLoadDepth deep.
bool AIVariable::LoadBounded( File &oFile, uint32_t iEnd, uint32_t iDepth )
{
    if (Left(oFile, iEnd) < 1) { SetType(eTypeNil); return false; }
    unsigned char iStored = 0;
    oFile >> iStored;
    SetType(iStored);
    switch (iStored)
    {
        case eTypeNumber:
        {
            if (Left(oFile, iEnd) < 4) return false;
            float f = 0;
            oFile >> f;
            u.fNumber = f;
            return true;
        }
        case eTypeString:
        {
            String s;
            const bool bOk = ReadText(oFile, iEnd, s);
            SetStringValue(s);
            return bOk;
        }
        case eTypeBoolean:
        {
            if (Left(oFile, iEnd) < 1) return false;
            unsigned char b = 0;
            oFile >> b;
            u.iBoolean = b ? 1 : 0;
            return true;
        }
        case eTypeTable:
        {
            if (u.pTable == nullptr) return false;
            u.pTable->RemoveAll(true, true);
            if (iDepth >= kMaxLoadDepth || Left(oFile, iEnd) < 4) return false;
            unsigned int n = 0;
            oFile >> n;
            // Each element takes at least its 4-byte size and a type byte.
            const uint32_t iPossible = Left(oFile, iEnd) / 5;
            u.pTable->Reserve(n < iPossible ? n : iPossible);
            // A failed element is dropped and the next section read; a section that runs past
            // this one ends the table with the elements read so far.
            for (uint32_t i = 0; i < n; ++i)
            {
                if (Left(oFile, iEnd) < 4) break;
                unsigned int iSize = 0;
                oFile >> iSize;
                const uint32_t iStart = oFile.GetOffset();
                if (iSize > Left(oFile, iEnd)) break;
                const uint32_t iIndex = u.pTable->AddEmpty(1, true);
                if (iIndex == TableType::kInvalidIndex) break;
                if (!(*u.pTable)[iIndex].LoadBounded(oFile, iStart + iSize, iDepth + 1)) u.pTable->RemoveAt(iIndex);
                oFile.Goto(iStart + iSize);
            }
            return true;
        }
        case eTypeXMLObject:
        {
            String s;
            const bool bOk = ReadText(oFile, iEnd, s);
            if (!bOk || s.IsEmpty() || u.pXMLObject == nullptr) return bOk;
            if (s.Contains('<')) return u.pXMLObject->CreateFromString(s.GetBuffer());
            ResourceFactory *pFactory = Resource::GetFactory();
            Resource *pResource = pFactory ? pFactory->GetResource(Resource::kTypeXMLTemplate, s) : nullptr;
            if (pResource == nullptr) return false;
            u.pXMLObject->CreateFromResource(pResource);
            pResource->Release();
            return true;
        }
        default:
            return true;                                            // nil; object and hashtable contents are not stored
    }
}

bool AIVariable::Save( File &oFile ) const
{
    oFile << static_cast<unsigned char>(iType);
    switch (iType)
    {
        case eTypeNumber:       oFile << u.fNumber; break;
        case eTypeString:       oFile << StringPayload(); break;
        case eTypeBoolean:      oFile << static_cast<unsigned char>(u.iBoolean); break;
        case eTypeTable:
        {
            const uint32_t n = u.pTable ? u.pTable->GetCount() : 0;
            oFile << static_cast<unsigned int>(n);
            for (uint32_t i = 0; i < n; ++i)
            {
                oFile.BeginWriteSection();
                (*u.pTable)[i].Save(oFile);
                oFile.EndWriteSection();
            }
            break;
        }
        case eTypeXMLObject:
        {
            String s;
            if (u.pXMLObject && u.pXMLObject->GetXMLTemplate()) s = u.pXMLObject->GetXMLTemplate()->GetName();
            else if (u.pXMLObject) u.pXMLObject->DumpToString(s);
            oFile << s;
            break;
        }
        default:
            break;
    }
    return true;
}

}} // namespace Corvane::EngineCore
