#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ShortBytes.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <bit>
#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

constexpr int kLogScripting = 5;

bool IsObjectType   ( uint8_t t ) { return t < 16; }
bool IsSceneType    ( uint8_t t ) { return t == MessageManager::kTypeSceneHandler; }
bool IsUserType     ( uint8_t t ) { return !IsSceneType(t) && (t & 0x10) != 0; }
uint32_t TargetSize ( uint8_t t ) { return IsObjectType(t) ? 8 : 4; }
bool HasNameArgument( uint8_t t )
{
    const uint8_t k = t & 0x0F;
    return (k == 1 || k == 2 || k == 4) && !IsSceneType(t);
}

// Little-endian 32-bit read
inline uint32_t Load32( const uint8_t *p )
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Bounded little-endian reads inside one record: a read past the end fails and stays failed.
struct Reader
{
    const uint8_t  *p;
    uint32_t        n;
    uint32_t        i       = 0;
    bool            bBad    = false;

    bool Need( uint32_t k )
    {
        if (bBad || k > n - i) { bBad = true; i = n; return false; }
        return true;
    }
    // Written out per width so that the compiler makes one load of each (a loop over the bytes
    // stays a loop)
    template<uint32_t k> uint32_t Raw( )
    {
        if (!Need(k)) return 0;
        const uint8_t *q = p + i;
        uint32_t v;
        if constexpr (k == 4)       v = Load32(q);
        else if constexpr (k == 2)  v = uint32_t(q[0]) | (uint32_t(q[1]) << 8);
        else                        v = q[0];
        i += k;
        return v;
    }
    uint8_t  U8 ( ) { return uint8_t(Raw<1>()); }
    uint16_t U16( ) { return uint16_t(Raw<2>()); }
    uint32_t U32( ) { return Raw<4>(); }
    float    F32( ) { const uint32_t v = Raw<4>(); float f; std::memcpy(&f, &v, 4); return f; }
    // A text of the record form: its pointer inside the record (null for length 0), the length
    // without the terminator in iLength; the last byte must be the terminator
    const char *Text( uint32_t &iLength )
    {
        iLength = 0;
        const uint32_t k = U32();
        if (k == 0 || !Need(k)) return nullptr;
        if (p[i + k - 1] != 0) { bBad = true; return nullptr; }
        const char *s = reinterpret_cast<const char *>(p + i);
        iLength = k - 1;
        i += k;
        return s;
    }
    // Skips one argument; false for an unknown tag or one that runs past the end
    bool SkipArgument( uint8_t iTag )
    {
        static const uint8_t aWidths[] = { 0, 1, 1, 1, 2, 2, 4, 4, 4, 0, 4 };
        if (iTag >= MessageManager::kTagCount) { bBad = true; return false; }
        if (iTag == MessageManager::kTagString) { uint32_t k; Text(k); }
        else if (Need(aWidths[iTag])) i += aWidths[iTag];
        return !bBad;
    }
};

// The fixed part of a record, read from the byte after the size field
struct Header
{
    uint8_t         iType           = 0;
    uint32_t        iFirst          = 0;        // objects: scene ID; others: the target
    uint32_t        iSecond         = 0;        // objects: object ID
    uint32_t        iFirstOffset    = 0;        // offsets inside the record, for rewrites
    const char     *pName           = nullptr;
    uint32_t        iNameLength     = 0;
    uint8_t         iArgumentCount  = 0;
};

[[gnu::always_inline]] inline bool ReadHeader( Reader &r, Header &h )
{
    // A header that lies whole inside the record is read with one bounds check; any other takes
    // the checked reads below, which find the same fields or the same fault
    if (r.i == 0 && !r.bBad && r.n >= 14)
    {
        const uint8_t *p = r.p;
        const uint32_t iTarget = IsObjectType(p[0]) ? 8 : 4;
        const uint32_t k = Load32(p + 1 + iTarget);                 // the name's length with its terminator
        const uint32_t iName = 5 + iTarget;                         // where the name begins
        if (k <= r.n - iName - 1 && (k == 0 || p[iName + k - 1] == 0))
        {
            h.iType = p[0];
            h.iFirstOffset = 1;
            h.iFirst = Load32(p + 1);
            if (iTarget == 8) h.iSecond = Load32(p + 5);
            h.pName = k ? reinterpret_cast<const char *>(p + iName) : nullptr;
            h.iNameLength = k ? k - 1 : 0;
            h.iArgumentCount = p[iName + k];
            r.i = iName + k + 1;
            return true;
        }
    }
    h.iType = r.U8();
    h.iFirstOffset = r.i;
    h.iFirst = r.U32();
    if (IsObjectType(h.iType)) h.iSecond = r.U32();
    h.pName = r.Text(h.iNameLength);
    h.iArgumentCount = r.U8();
    return !r.bBad;
}

// Decodes one argument into a script value
[[gnu::always_inline]] inline void DecodeArgument( Reader &r, AIVariable &v )
{
    // Numbers from the engine's senders, the common case: the tag and the value in one bounds check
    if (!r.bBad && r.n - r.i >= 5 && r.p[r.i] == MessageManager::kTagFloat)
    {
        const uint32_t k = Load32(r.p + r.i + 1);
        float f;
        std::memcpy(&f, &k, 4);
        r.i += 5;
        v.Set(f);
        return;
    }
    const uint8_t iTag = r.U8();
    switch (iTag)
    {
        case MessageManager::kTagBoolean:   v.Set(r.U8() != 0); break;
        case MessageManager::kTagInt8:      v.Set(float(int8_t(r.U8()))); break;
        case MessageManager::kTagUInt8:     v.Set(float(r.U8())); break;
        case MessageManager::kTagInt16:     v.Set(float(int16_t(r.U16()))); break;
        case MessageManager::kTagUInt16:    v.Set(float(r.U16())); break;
        case MessageManager::kTagInt32:     v.Set(float(int32_t(r.U32()))); break;
        case MessageManager::kTagUInt32:    v.Set(float(r.U32())); break;
        case MessageManager::kTagFloat:     v.Set(r.F32()); break;
        case MessageManager::kTagString:
        {
            uint32_t n;
            const char *s = r.Text(n);
            String t;
            if (s) t.AddData(n, s);
            v.SetStringValue(t);
            break;
        }
        case MessageManager::kTagObject:    v.SetObjectValue(Object::FindByKey(r.U32())); break;
        default:                            v.SetType(AIVariable::eTypeNil); break;
    }
}

// Buffers grow by their exact need: the queues double instead, so that many messages in one frame
// cost linear time
void EnsureRoom( CommandBuffer &o, uint32_t n )
{
    const uint64_t iNeed = uint64_t(o.GetSize()) + n;
    if (iNeed <= o.GetCapacity() || iNeed > 0xFFFFFFFFull) return;
    const uint64_t iDouble = uint64_t(o.GetCapacity()) * 2;
    o.Reserve(uint32_t(iDouble > iNeed && iDouble <= 0xFFFFFFFFull ? iDouble : iNeed));
}

// Little-endian store of the low n bytes of a value: on a little-endian host the value's own
// first bytes, in one store
template<uint32_t n> [[gnu::always_inline]] inline uint8_t *Store( uint8_t *p, uint32_t v )
{
    if constexpr (std::endian::native == std::endian::little)
    {
        if constexpr (n == 4) std::memcpy(p, &v, 4);
        else { const uint16_t w = uint16_t(v); std::memcpy(p, &w, 2); }
        return p + n;
    }
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    if constexpr (n == 4) { p[2] = uint8_t(v >> 16); p[3] = uint8_t(v >> 24); }
    return p + n;
}

// n more bytes at the end of a buffer, unset: their start, or null when it cannot grow. Within
// the capacity (the common case: the buffers keep their storage) only the size moves.
[[gnu::always_inline]] inline uint8_t *Extend( CommandBuffer &o, uint32_t n )
{
    const uint32_t iAt = o.GetSize();
    if (n <= o.GetCapacity() - iAt)
    {
        o.SetDataSize(iAt + n);
        return o.GetData() + iAt;
    }
    if (!o.AddData(n, nullptr)) return nullptr;
    return o.GetData() + iAt;
}

// n more bytes at the end of a queue, which doubles when it grows: Extend's test first, the growth
// only when it fails
[[gnu::always_inline]] inline uint8_t *ExtendQueue( CommandBuffer &o, uint32_t n )
{
    const uint32_t iAt = o.GetSize();
    if (n <= o.GetCapacity() - iAt)
    {
        o.SetDataSize(iAt + n);
        return o.GetData() + iAt;
    }
    EnsureRoom(o, n);
    return Extend(o, n);
}

// The header of a message: the model's name (after its last "/") and the sizes it gives
struct HeaderPlan
{
    const char     *pModel          = nullptr;
    uint32_t        iName           = 0;        // name length with its terminator, 0 for none
    uint32_t        iSize           = 0;        // the record's size field
    uint32_t        iHeader         = 0;        // header bytes with the size field
};

// The header's fields written at p: size, type, target, name and argument count
[[gnu::always_inline]] inline void WriteHeader( uint8_t *p, const HeaderPlan &h, uint8_t iType, uint32_t iFirst, uint32_t iSecond, uint8_t iArgumentCount )
{
    p = Store<2>(p, h.iSize);
    *p++ = iType;
    p = Store<4>(p, iFirst);
    if (IsObjectType(iType)) p = Store<4>(p, iSecond);
    p = Store<4>(p, h.iName);
    if (h.iName) { ShortBytes::Copy(p, h.pModel, h.iName - 1); p[h.iName - 1] = 0; p += h.iName; }
    *p = iArgumentCount;
}

// The header of the message built so far, planned. Refused with a warning: a record longer than
// the size field can tell, and a handler or state name too long for a name slot.
[[gnu::always_inline]] inline bool PlanHeader( const char *pModel, uint8_t iType, uint8_t iArgumentCount, const CommandBuffer &oArguments, HeaderPlan &h )
{
    // The name after the last "/", found in one pass with nothing called
    uint32_t iName = 0;
    if (pModel)
    {
        const char *pStart = pModel, *p = pModel;
        for (char c; (c = *p) != 0; ++p) if (c == '/') pStart = p + 1;
        iName = uint32_t(p - pStart);
        pModel = pStart;
        if (iName) ++iName;
    }
    if (HasNameArgument(iType) && iArgumentCount > 0 && oArguments.GetSize() >= 5 && oArguments.GetData()[0] == MessageManager::kTagString)
    {
        uint32_t n;
        std::memcpy(&n, oArguments.GetData() + 1, 4);
        if (n > MessageManager::kMaxNameLength + 1)
        {
            Log::WarningF(kLogScripting, "AI message refused: handler or state name longer than %u characters", MessageManager::kMaxNameLength);
            return false;
        }
    }
    const uint64_t iSize = 1 + uint64_t(TargetSize(iType)) + 4 + iName + 1 + oArguments.GetSize();
    if (iSize > MessageManager::kMaxRecordSize)
    {
        Log::WarningF(kLogScripting, "AI message refused: %llu bytes, more than a record can hold (%u)",
                      static_cast<unsigned long long>(iSize), MessageManager::kMaxRecordSize);
        return false;
    }
    h.pModel  = pModel;
    h.iName   = iName;
    h.iSize   = uint32_t(iSize);
    h.iHeader = 2 + uint32_t(iSize) - oArguments.GetSize();
    return true;
}

} // namespace

// Lifetime -----------------------------------------------------------------------------------------------

MessageManager::MessageManager( )
{
    oMessages.Reserve(8192);
    oPending.Reserve(8192);
    oArguments.Reserve(512);                                        // room for a short text in place
    oHeader.Reserve(128);
}

MessageManager::MessageManager( const MessageManager &o )
{
    *this = o;
}

MessageManager &MessageManager::operator=( const MessageManager &o )
{
    if (&o == this) return *this;
    oMessages                   = o.oMessages;
    oPending                    = o.oPending;
    oArguments                  = o.oArguments;
    oHeader                     = o.oHeader;
    iMaxMessageBouncePerFrame   = o.iMaxMessageBouncePerFrame;
    for (uint32_t i = 0; i < kMaxFlushDepth; ++i) aArgumentSlots[i] = o.aArgumentSlots[i];
    std::memcpy(aNameSlots, o.aNameSlots, sizeof aNameSlots);
    std::memcpy(aNameSlotLengths, o.aNameSlotLengths, sizeof aNameSlotLengths);
    fMaxPendingDelay            = o.fMaxPendingDelay;
    iArgumentCount              = o.iArgumentCount;
    iFlags                      = o.iFlags;
    iFlushDepth                 = o.iFlushDepth;
    iBounceInsertionOffset      = o.iBounceInsertionOffset;
    pFlushCallback              = o.pFlushCallback;
    pFlushCallbackUserData      = o.pFlushCallbackUserData;
    return *this;
}

MessageManager::~MessageManager( )
{
}

void MessageManager::Reset( )
{
    oMessages.Empty(false);
    oMessages.SetReadCursorPosition(0);
    oArguments.Empty(false);
    oPending.Empty(false);
    iArgumentCount = 0;
    fMaxPendingDelay = 0.0f;
    iFlags &= ~kFlagFlushRunning;
}

// Building ---------------------------------------------------------------------------------------------

// Inline into every send: the argument buffer keeps its storage
[[gnu::always_inline]] inline void MessageManager::ClearArguments( )
{
    oArguments.Empty(false);
    iArgumentCount = 0;
}

// An argument past the 255th is dropped with a warning; the message keeps the others.
#define VELMO_ROOM_FOR_ARGUMENT()                                                       \
    if (iArgumentCount >= kMaxArguments)                                                \
    {                                                                                   \
        Log::Warning(kLogScripting, "Too many message arguments (max 255)");            \
        return;                                                                         \
    }                                                                                   \
    ++iArgumentCount

// Each argument is appended whole: its tag and value in one write
void MessageManager::PushMessageArgument( bool b )
{
    VELMO_ROOM_FOR_ARGUMENT();
    if (uint8_t *p = Extend(oArguments, 2)) { p[0] = kTagBoolean; p[1] = uint8_t(b ? 1 : 0); }
}

// The rest of PushMessageArgument(float), inline in the header: past 255 arguments, or growth
void MessageManager::PushNumber( float f )
{
    VELMO_ROOM_FOR_ARGUMENT();
    uint32_t v;
    std::memcpy(&v, &f, 4);
    if (uint8_t *p = Extend(oArguments, 5)) { p[0] = kTagFloat; Store<4>(p + 1, v); }
}

void MessageManager::PushMessageArgument( const char *pText )
{
    VELMO_ROOM_FOR_ARGUMENT();
    // A text from outside the buffer with room behind the buffer's end for a short one (handler
    // names, the common case): copied up to its terminator, which gives its length on the way,
    // and kept when it is short, with nothing called
    constexpr uint32_t kShort = 256;
    const uint32_t iAt = oArguments.GetSize();
    if (pText && 5 + kShort <= oArguments.GetCapacity() - iAt && !oArguments.IsOwnStorage(pText))
    {
        uint8_t *p = oArguments.GetData() + iAt;
        uint8_t *const pTo = p + 5;
        uint32_t n = 0;
        while (n < kShort && (pTo[n] = uint8_t(pText[n])) != 0) ++n;
        if (n < kShort)
        {
            p[0] = kTagString;
            Store<4>(p + 1, n + 1);
            oArguments.SetDataSize(iAt + n + 6);
            return;
        }
    }
    // Anything else ends the function with a call, so that the short path saves nothing
    [this, pText]( ) __attribute__((noinline)) { PushText(pText, pText ? uint32_t(std::strlen(pText)) : 0); }();
}

void MessageManager::PushMessageArgument( const String &s )
{
    VELMO_ROOM_FOR_ARGUMENT();
    PushText(s.GetBuffer(), s.GetLength());
}

// Tag 9: the length with the terminator (0 for no text), the text and its terminator. A text that
// lies in the argument buffer itself is copied first, since the buffer may move as it grows.
void MessageManager::PushText( const char *pText, uint32_t iLength )
{
    if (pText && iLength + 6ull > 0xFFFFFFFFull - oArguments.GetSize()) return;
    const uint32_t n = pText ? iLength + 1 : 0;
    if (pText && oArguments.IsOwnStorage(pText))
    {
        const String sCopy(ConstString(pText, n));
        PushText(sCopy.GetBuffer(), sCopy.GetLength());
        return;
    }
    uint8_t *p = Extend(oArguments, 5 + n);
    if (p == nullptr) return;
    *p++ = kTagString;
    p = Store<4>(p, n);
    if (n) { ShortBytes::Copy(p, pText, iLength); p[iLength] = 0; }
}

void MessageManager::PushMessageArgument( const Object *p )
{
    VELMO_ROOM_FOR_ARGUMENT();
    const uint32_t iKey = p ? p->GetKey() : 0;
    if (uint8_t *q = Extend(oArguments, 5)) { q[0] = kTagObject; Store<4>(q + 1, iKey); }
}

void MessageManager::PushMessageArgument( )
{
    VELMO_ROOM_FOR_ARGUMENT();
    oArguments.Write_uint8(kTagNil);
}

#undef VELMO_ROOM_FOR_ARGUMENT

// Sending ------------------------------------------------------------------------------------------------

MessageManager::Target MessageManager::ObjectTarget( const Object *p, uint8_t iType )
{
    Target t;
    if (p == nullptr) return t;
    if (IsObjectType(iType))
    {
        t.iFirst  = p->GetScene() ? p->GetScene()->GetID() : 0;
        t.iSecond = p->GetID();
    }
    else t.iFirst = p->GetID();
    return t;
}

// The header of the message built so far, in the header buffer
bool MessageManager::BuildHeader( const Target &oTarget, const char *pModel, uint8_t iType )
{
    HeaderPlan h;
    if (!PlanHeader(pModel, iType, iArgumentCount, oArguments, h)) return false;
    oHeader.Empty(false);
    if (!oHeader.AddData(h.iHeader, nullptr)) return false;
    WriteHeader(oHeader.GetData(), h, iType, oTarget.iFirst, oTarget.iSecond, iArgumentCount);
    return true;
}

// Inline into the four SendAIMessage overloads: it is the whole of each
[[gnu::always_inline]] inline bool MessageManager::Send( const Target &oTarget, const char *pModel, uint8_t iType )
{
    // A model name inside the queue itself is copied by the header buffer first: the queue may move
    if (((iFlags & kFlagFlushRunning) && (iFlags & kFlagPrioritize)) || (pModel && oMessages.IsOwnStorage(pModel)))
    {
        if (!BuildHeader(oTarget, pModel, iType)) { ClearArguments(); return false; }
        EnsureRoom(oMessages, oHeader.GetSize() + oArguments.GetSize());
        if ((iFlags & kFlagFlushRunning) && (iFlags & kFlagPrioritize))
        {
            // Right after the message being delivered, in the order sent, before older queued ones
            uint32_t iAt = oMessages.GetReadCursorPosition() + iBounceInsertionOffset;
            if (iAt > oMessages.GetSize()) iAt = oMessages.GetSize();
            oMessages.InsertDataAt(oHeader.GetSize(), oHeader.GetData(), iAt);
            oMessages.InsertDataAt(oArguments.GetSize(), oArguments.GetData(), iAt + oHeader.GetSize());
            iBounceInsertionOffset += oHeader.GetSize() + oArguments.GetSize();
        }
        else
        {
            oMessages.AddData(oHeader.GetSize(), oHeader.GetData());
            oMessages.AddData(oArguments.GetSize(), oArguments.GetData());
        }
        ClearArguments();
        return true;
    }
    // At the end: the record is written in place, header then arguments
    HeaderPlan h;
    if (!PlanHeader(pModel, iType, iArgumentCount, oArguments, h)) { ClearArguments(); return false; }
    const uint32_t iArguments = oArguments.GetSize();
    if (uint8_t *p = ExtendQueue(oMessages, h.iHeader + iArguments))
    {
        WriteHeader(p, h, iType, oTarget.iFirst, oTarget.iSecond, iArgumentCount);
        if (iArguments) ShortBytes::Copy(p + h.iHeader, oArguments.GetData(), iArguments);
    }
    ClearArguments();
    return true;
}

uint32_t MessageManager::PendingInsertionPoint( float fDelay )
{
    if (fDelay >= fMaxPendingDelay)
    {
        fMaxPendingDelay = fDelay;
        return oPending.GetSize();
    }
    const uint8_t *p = oPending.GetData();
    const uint32_t n = oPending.GetSize();
    uint32_t i = 0;
    while (i + 6 <= n)
    {
        float f;
        std::memcpy(&f, p + i, 4);
        if (f > fDelay) return i;
        const uint32_t iSize = uint32_t(p[i + 4]) | (uint32_t(p[i + 5]) << 8);
        i += 6 + iSize;
    }
    return n;
}

bool MessageManager::Post( const Target &oTarget, const char *pModel, uint8_t iType, float fDelay )
{
    if (!BuildHeader(oTarget, pModel, iType)) { ClearArguments(); return false; }
    const uint32_t iAt = PendingInsertionPoint(fDelay);
    EnsureRoom(oPending, 4 + oHeader.GetSize() + oArguments.GetSize());
    oPending.InsertDataAt(4, &fDelay, iAt);
    oPending.InsertDataAt(oHeader.GetSize(), oHeader.GetData(), iAt + 4);
    oPending.InsertDataAt(oArguments.GetSize(), oArguments.GetData(), iAt + 4 + oHeader.GetSize());
    ClearArguments();
    return true;
}

bool MessageManager::SendAIMessage( const Object *pTarget, const char *pModel, uint8_t iType )
{
    return Send(ObjectTarget(pTarget, iType), pModel, iType);
}

bool MessageManager::SendAIMessage( const GamePlayer *pTarget, const char *pModel, uint8_t iType )
{
    Target t;
    t.iFirst = pTarget ? pTarget->GetID() : 0;
    return Send(t, pModel, iType);
}

bool MessageManager::SendAIMessage( const Scene *pTarget, const char *pModel, uint8_t iType )
{
    Target t;
    t.iFirst = pTarget ? pTarget->GetID() : 0;
    return Send(t, pModel, iType);
}

bool MessageManager::SendAIMessage( uint32_t iTarget, const char *pModel, uint8_t iType )
{
    Target t;
    t.iFirst = iTarget;
    return Send(t, pModel, iType);
}

bool MessageManager::PostAIMessage( const Object *pTarget, const char *pModel, uint8_t iType, float fDelay )
{
    return Post(ObjectTarget(pTarget, iType), pModel, iType, fDelay);
}

bool MessageManager::PostAIMessage( const GamePlayer *pTarget, const char *pModel, uint8_t iType, float fDelay )
{
    Target t;
    t.iFirst = pTarget ? pTarget->GetID() : 0;
    return Post(t, pModel, iType, fDelay);
}

bool MessageManager::PostAIMessage( const Scene *pTarget, const char *pModel, uint8_t iType, float fDelay )
{
    Target t;
    t.iFirst = pTarget ? pTarget->GetID() : 0;
    return Post(t, pModel, iType, fDelay);
}

bool MessageManager::PostAIMessage( uint32_t iTarget, const char *pModel, uint8_t iType, float fDelay )
{
    Target t;
    t.iFirst = iTarget;
    return Post(t, pModel, iType, fDelay);
}

// Records from outside -------------------------------------------------------------------------------

uint32_t MessageManager::CheckRecord( const uint8_t *pData, uint32_t iAvailable )
{
    if (pData == nullptr || iAvailable < 2) return 0;
    const uint32_t iSize = uint32_t(pData[0]) | (uint32_t(pData[1]) << 8);
    if (iSize > iAvailable - 2) return 0;
    Reader r { pData + 2, iSize };
    Header h;
    if (!ReadHeader(r, h)) return 0;
    for (uint32_t i = 0; i < h.iArgumentCount; ++i)
    {
        const uint8_t iTag = r.U8();
        if (i == 0 && iTag == kTagString && HasNameArgument(h.iType))
        {
            uint32_t n;
            r.Text(n);
            if (n > kMaxNameLength) return 0;
        }
        else if (!r.SkipArgument(iTag)) return 0;
        if (r.bBad) return 0;
    }
    return 2 + iSize;
}

bool MessageManager::SendAIMessageBuffer( const CommandBuffer &oRecords )
{
    const uint8_t *p = oRecords.GetData();
    const uint32_t n = oRecords.GetSize();
    uint32_t i = 0, iDropped = 0;
    while (i < n)
    {
        const uint32_t iRecord = CheckRecord(p + i, n - i);
        if (iRecord > 0)
        {
            EnsureRoom(oMessages, iRecord);
            oMessages.AddData(iRecord, p + i);
            i += iRecord;
            continue;
        }
        ++iDropped;
        // A size that fits lets the next record be found; otherwise the rest cannot be framed.
        const uint32_t iSize = n - i >= 2 ? (uint32_t(p[i]) | (uint32_t(p[i + 1]) << 8)) : n;
        if (n - i < 2 || iSize > n - i - 2) break;
        i += 2 + iSize;
    }
    if (iDropped) Log::WarningF(kLogScripting, "Dropped %u malformed AI message record(s)", iDropped);
    return true;
}

// Delivery -----------------------------------------------------------------------------------------------

// Moves on whenever a kept target may have become wrong; starts at 1 so that 0 marks an empty entry
namespace { uint64_t iResolvedTargetGeneration = 1; }

void MessageManager::InvalidateResolvedTargets( )
{
    ++iResolvedTargetGeneration;
}

// FindInstance and Deliver run for every record of a flush: inline into it
[[gnu::always_inline]] inline AIInstance *MessageManager::FindInstance( const uint8_t *pRecord, uint32_t iSize, uint32_t &iArguments ) const
{
    const Game *pGame = Kernel::GetInstance()->GetCurrentGame();
    if (pGame == nullptr) return nullptr;
    AIInstance *p = nullptr;
    const Object *pObject = nullptr;
    const Scene *pScene = nullptr;
    // A record that repeats the last kept header byte for byte (its bytes before the argument
    // count, as a full read found them), with its count inside the record, names the same instance
    // while nothing has changed: equal leading bytes give an equal type, target, name length and
    // name, so nothing of the record is read before the comparison
    const uint8_t *const pHeader = pRecord + 2;
    const LastHeader &o = oLastHeader;
    if (o.iGeneration == iResolvedTargetGeneration && o.iBytes < iSize && o.pGame == pGame
        && ShortBytes::Equal(reinterpret_cast<const char *>(o.aBytes), reinterpret_cast<const char *>(pHeader), o.iBytes))
    {
        iArguments = o.iBytes + 1;
        if (o.pScene && !o.pScene->IsLoaded()) return nullptr;
        p = o.pInstance;
        pObject = o.pObject;
    }
    else p = FindInstanceByHeader(pGame, pRecord, iSize, iArguments, pObject, pScene);
    if (p == nullptr) return nullptr;
    if (pObject && (!(pObject->IsActive() || pObject->CanHandleCustomAIEventsWhenInactive()) || !pObject->HasAIController())) return nullptr;
    return p->IsEnabled() ? p : nullptr;
}

// The look-up of a record's header through the kept targets, then in full; the header is kept as
// the last one when its target is (before the checks of each use)
[[gnu::always_inline]] inline AIInstance *MessageManager::FindInstanceByHeader( const Game *pGame, const uint8_t *pRecord, uint32_t iSize, uint32_t &iArguments,
                                                                           const Object *&pObjectOut, const Scene *&pSceneOut ) const
{
    Reader r { pRecord + 2, iSize };
    Header h;
    if (!ReadHeader(r, h)) return nullptr;
    iArguments = r.i;
    const bool bObject = IsObjectType(h.iType);
    if (!bObject && !IsUserType(h.iType)) return nullptr;
    if (bObject && h.iSecond == 0) return nullptr;
    // Users have no second field and objects never 0 there: one key tells every target apart
    const uint32_t iSecond = bObject ? h.iSecond : 0;
    const uint64_t iTarget = (uint64_t(h.iFirst) << 32) | iSecond;

    // A target kept from an earlier record: the same game, target and model name, and nothing
    // changed since. Its model's Lua name is what the full look-up compares the name with.
    ResolvedTarget &t = aResolvedTargets[(h.iFirst ^ iSecond ^ (iSecond >> 8)) & (kResolvedTargets - 1)];
    if (t.iGeneration == iResolvedTargetGeneration && t.pGame == pGame && t.iTarget == iTarget)
    {
        const String &sLuaName = t.pInstance->GetModel()->GetLuaName();
        const uint32_t n = h.pName ? h.iNameLength : 0;
        if (sLuaName.GetLength() == n && (n == 0 || ShortBytes::Equal(sLuaName.GetBuffer(), h.pName, n)))
        {
            KeepLastHeader(pGame, pRecord, iArguments, t);
            if (t.pScene && !t.pScene->IsLoaded()) return nullptr;
            pObjectOut = t.pObject;
            pSceneOut = t.pScene;
            return t.pInstance;
        }
    }
    AIController *pController = nullptr;
    const Object *pObject = nullptr;
    const Scene *pScene = nullptr;
    if (bObject)
    {
        pObject = pGame->GetObjectA(h.iSecond, h.iFirst);
        if (pObject == nullptr || !pObject->HasAIController()) return nullptr;
        pController = pObject->GetAIController();
        pScene = h.iFirst != 0 ? pObject->GetScene() : nullptr;
    }
    else
    {
        const GamePlayer *pPlayer = pGame->GetPlayer(h.iFirst);
        pController = pPlayer ? pPlayer->GetAIController() : nullptr;
    }
    if (pController == nullptr) return nullptr;
    AIInstance *p = pController->GetAIInstanceByLuaName(ConstString(h.pName, h.pName ? h.iNameLength + 1 : 0));
    if (p == nullptr || p->GetModel() == nullptr) return nullptr;
    // Kept only when the object's scene is the one the record names (the loaded check needs it)
    if (pScene == nullptr || pScene->GetID() == h.iFirst)
    {
        t = ResolvedTarget { iResolvedTargetGeneration, pGame, iTarget, pObject, pScene, p };
        KeepLastHeader(pGame, pRecord, iArguments, t);
    }
    pObjectOut = pObject;
    pSceneOut = pScene;
    return p;
}

void MessageManager::KeepLastHeader( const Game *pGame, const uint8_t *pRecord, uint32_t iArguments, const ResolvedTarget &t ) const
{
    // The bytes before the argument count
    const uint32_t n = iArguments - 1;
    if (n > kLastHeaderBytes) { oLastHeader.iGeneration = 0; return; }
    oLastHeader.iGeneration = t.iGeneration;
    oLastHeader.pGame = pGame;
    oLastHeader.iBytes = n;
    std::memcpy(oLastHeader.aBytes, pRecord + 2, n);
    oLastHeader.pObject = t.pObject;
    oLastHeader.pScene = t.pScene;
    oLastHeader.pInstance = t.pInstance;
}

[[gnu::always_inline]] inline void MessageManager::Deliver( AIInstance *pInstance, const uint8_t *pRecord, uint32_t iSize, uint32_t iArguments )
{
    // The header was read whole by FindInstance: the type leads it, the count ends it
    Reader r { pRecord + 2, iSize, iArguments };
    Header h;
    h.iType = pRecord[2];
    h.iArgumentCount = pRecord[2 + iArguments - 1];
    if (h.iArgumentCount == 0) return;
    const uint8_t iKind = h.iType & 0x0F;
    char *pName = aNameSlots[iFlushDepth];
    uint8_t &iSlotLength = aNameSlotLengths[iFlushDepth];
    uint32_t iLength = 0;
    // The name is a C text: copied up to its first zero, which a text from outside may hold early
    const auto CopyName = [pName, &iLength, &iSlotLength]( const char *s, uint32_t n )
    {
        if (n > kMaxNameLength) n = kMaxNameLength;
        while (iLength < n && (pName[iLength] = s[iLength]) != 0) ++iLength;
        pName[iLength] = 0;
        iSlotLength = uint8_t(iLength);
    };
    // A name with its tag, length and terminator inside the record (as in any checked record) is
    // read with one bounds check; any other takes the checked reads, which find the same or fail.
    // The slot still holds the last name delivered at this depth: the same name again (a burst of
    // one message) is compared, not copied.
    const uint8_t *const q = r.p + r.i;
    const uint32_t iLeft = r.n - r.i;
    const uint32_t k = iLeft >= 5 ? Load32(q + 1) : 0;
    if (iLeft >= 5 && q[0] == kTagString && k - 1u < iLeft - 5 && q[4 + k] == 0)
    {
        r.i += 5 + k;
        const char *const s = reinterpret_cast<const char *>(q + 5);
        if (k - 1 == iSlotLength && ShortBytes::Equal(pName, s, k - 1)) iLength = k - 1;
        else CopyName(s, k - 1);
    }
    else if (r.U8() == kTagString)
    {
        uint32_t n;
        const char *s = r.Text(n);
        if (r.bBad) return;
        if (s) CopyName(s, n);
        else { pName[0] = 0; iSlotLength = 0; }
    }
    else return;                                            // a handler, state or variable is named by text

    if (iKind == 1)
    {
        const uint32_t n = h.iArgumentCount - 1u;
        // Numbers only, as the engine's senders write them (the common case): their tags checked
        // with one bounds check for all, the values copied out of the record (a script may move
        // the queue) onto this frame and pushed to Lua as they are, with no script values made
        float pNumbers[kMaxArguments];
        const uint8_t *const pValues = r.p + r.i;
        uint32_t i = 0;
        if (r.n - r.i >= 5 * n) for (; i < n && pValues[5 * i] == kTagFloat; ++i) std::memcpy(pNumbers + i, pValues + 5 * i + 1, 4);
        // The name slot is handed as it is, no text made per message
        if (i == n)
        {
            pInstance->CallHandlerWithNumbers(ConstString(pName, iLength + 1), uint8_t(n), pNumbers);
            return;
        }
        // Any other argument: all of them as script values
        Array<AIVariable, kMemAI> &aSlots = aArgumentSlots[iFlushDepth];
        if (aSlots.GetCount() < kMaxArguments) aSlots.AddEmpty(kMaxArguments - aSlots.GetCount(), true);
        AIVariable *pSlots = aSlots.GetData();
        for (i = 0; i < n && !r.bBad; ++i) DecodeArgument(r, pSlots[i]);
        if (r.bBad) return;
        pInstance->CallHandler(ConstString(pName, iLength + 1), uint8_t(n), pSlots);
        return;
    }
    const String sName(pName);
    if (iKind == 2)
    {
        pInstance->CallState(sName);
    }
    else if (iKind == 4)
    {
        AIVariable v;
        if (h.iArgumentCount > 1) DecodeArgument(r, v);
        AIVariable *pVariable = pInstance->GetVariable(sName);
        if (pVariable == nullptr || r.bBad) return;
        switch (v.GetType())
        {
            case AIVariable::eTypeBoolean:  pVariable->Set(v.GetBooleanValue()); break;
            case AIVariable::eTypeNumber:   pVariable->Set(v.GetNumberValue()); break;
            case AIVariable::eTypeString:   pVariable->SetStringValue(v.GetStringValue()); break;
            case AIVariable::eTypeObject:   pVariable->SetObjectValue(v.GetObjectValue()); break;
            default: break;
        }
    }
}

bool MessageManager::FlushAIMessages( )
{
    if (Kernel::GetInstance()->GetCurrentGame() == nullptr) return false;
    if (iFlushDepth + 1 >= int16_t(kMaxFlushDepth))
    {
        Log::WarningF(kLogScripting, "Too many recursive events flushing calls (max %d), ignored.", int(kMaxFlushDepth));
        return true;
    }
    ++iFlushDepth;
    const bool bWasRunning = (iFlags & kFlagFlushRunning) != 0;
    const uint32_t iStart = bWasRunning ? oMessages.GetReadCursorPosition() : 0;
    iFlags |= kFlagFlushRunning;
    const uint32_t iEndMark = oMessages.GetSize();
    uint32_t iPos = iStart, iBounces = 0;
    bool bLimit = false;
    oMessages.SetReadCursorPosition(iPos);

    while (iPos < oMessages.GetSize())
    {
        if (iPos > iEndMark && ++iBounces >= iMaxMessageBouncePerFrame) { bLimit = true; break; }
        iBounceInsertionOffset = 0;
        oMessages.SetReadCursorPosition(iPos);
        if (pFlushCallback && pFlushCallback(oMessages, pFlushCallbackUserData))
        {
            // The callback took the record; it must have moved past it
            const uint32_t iNext = oMessages.GetReadCursorPosition();
            const uint32_t iRecord = CheckRecord(oMessages.GetData() + iPos, oMessages.GetSize() - iPos);
            iPos = iNext > iPos ? iNext : (iRecord ? iPos + iRecord : oMessages.GetSize());
            continue;
        }
        const uint32_t iAvailable = oMessages.GetSize() - iPos;
        const uint8_t *p = oMessages.GetData() + iPos;
        const uint32_t iSize = iAvailable >= 2 ? (uint32_t(p[0]) | (uint32_t(p[1]) << 8)) : 0;
        if (iAvailable < 2 || iSize > iAvailable - 2)
        {
            // Cannot happen with checked records; never read across the end
            oMessages.SetDataSize(iPos);
            break;
        }
        const uint32_t iEnd = iPos + 2 + iSize;
        uint32_t iArguments = 0;
        AIInstance *pInstance = FindInstance(p, iSize, iArguments);
        iPos = iEnd;
        oMessages.SetReadCursorPosition(iPos);
        // Delivery decodes the whole record before it runs any script (which may move the buffer)
        if (pInstance) Deliver(pInstance, p, iSize, iArguments);
    }

    if (!bLimit) oMessages.SetDataSize(iStart < oMessages.GetSize() ? iStart : oMessages.GetSize());
    else
    {
        oMessages.RemoveMid(iStart, iPos);
        Log::Warning(kLogScripting, "New messages limit per frame reached, delaying some messages to next frame");
    }
    oMessages.SetReadCursorPosition(iStart);
    iFlags = uint8_t(bWasRunning ? (iFlags | kFlagFlushRunning) : (iFlags & ~kFlagFlushRunning));
    // What the outer handler inserted was delivered and removed by this flush (it lies before the
    // end mark, so the bounce limit never stops before it): its next bounces go right after it again.
    iBounceInsertionOffset = 0;
    --iFlushDepth;
    return true;
}

bool MessageManager::UpdateAIPendingMessages( float fElapsed )
{
    uint8_t *p = oPending.GetData();
    const uint32_t n = oPending.GetSize();
    uint32_t i = 0, iRunOut = 0;
    while (i + 6 <= n)
    {
        const uint32_t iSize = uint32_t(p[i + 4]) | (uint32_t(p[i + 5]) << 8);
        if (iSize > n - i - 6) break;
        float f;
        std::memcpy(&f, p + i, 4);
        f -= fElapsed;
        std::memcpy(p + i, &f, 4);
        if (f < 0.0f)
        {
            EnsureRoom(oMessages, 2 + iSize);
            oMessages.AddData(2 + iSize, p + i + 4);
            p = oPending.GetData();
            iRunOut = i + 6 + iSize;
        }
        i += 6 + iSize;
    }
    if (iRunOut) oPending.RemoveLeft(iRunOut);
    fMaxPendingDelay = fMaxPendingDelay - fElapsed > 0.0f ? fMaxPendingDelay - fElapsed : 0.0f;
    return true;
}

// Maintenance --------------------------------------------------------------------------------------------

// Clears the target of the object's records and its references among the arguments of handler and
// variable messages, from an offset on; pending records are led by their delay.
void MessageManager::InvalidateIn( CommandBuffer &o, uint32_t iFrom, bool bPending, uint32_t iSceneID, uint32_t iObjectID, uint32_t iKey )
{
    uint8_t *pData = o.GetData();
    const uint32_t n = o.GetSize();
    uint32_t i = iFrom;
    const uint32_t iLead = bPending ? 4 : 0;
    while (i + iLead + 2 <= n)
    {
        uint8_t *p = pData + i + iLead;
        const uint32_t iSize = uint32_t(p[0]) | (uint32_t(p[1]) << 8);
        if (iSize > n - i - iLead - 2) break;
        Reader r { p + 2, iSize };
        Header h;
        if (ReadHeader(r, h))
        {
            if (IsObjectType(h.iType) && h.iFirst == iSceneID && h.iSecond == iObjectID)
                std::memset(p + 2 + h.iFirstOffset, 0, 8);
            const uint8_t iKind = h.iType & 0x0F;
            if (iKey != 0 && !IsSceneType(h.iType) && (iKind == 1 || iKind == 4))
            {
                for (uint32_t a = 0; a < h.iArgumentCount && !r.bBad; ++a)
                {
                    const uint8_t iTag = r.U8();
                    if (a > 0 && iTag == kTagObject && r.Need(4))
                    {
                        uint32_t k;
                        std::memcpy(&k, p + 2 + r.i, 4);
                        if (k == iKey) std::memset(p + 2 + r.i, 0, 4);
                    }
                    r.SkipArgument(iTag);
                }
            }
        }
        i += iLead + 2 + iSize;
    }
}

void MessageManager::InvalidateObjectReferences( const Object *p )
{
    if (p == nullptr) return;
    const uint32_t iSceneID = p->GetScene() ? p->GetScene()->GetID() : 0xFFFFFFFF;
    InvalidateIn(oMessages, oMessages.GetReadCursorPosition(), false, iSceneID, p->GetID(), p->GetKey());
    InvalidateIn(oPending, 0, true, iSceneID, p->GetID(), p->GetKey());
}

void MessageManager::ChangePlayerIDReferences( uint32_t iOldID, uint32_t iNewID )
{
    for (int b = 0; b < 2; ++b)
    {
        CommandBuffer &o = b == 0 ? oMessages : oPending;
        const uint32_t iLead = b == 0 ? 0 : 4;
        uint8_t *pData = o.GetData();
        const uint32_t n = o.GetSize();
        uint32_t i = b == 0 ? oMessages.GetReadCursorPosition() : 0;
        while (i + iLead + 3 <= n)
        {
            uint8_t *p = pData + i + iLead;
            const uint32_t iSize = uint32_t(p[0]) | (uint32_t(p[1]) << 8);
            if (iSize > n - i - iLead - 2) break;
            if (iSize >= 5 && IsUserType(p[2]))
            {
                uint32_t iID;
                std::memcpy(&iID, p + 3, 4);
                if (iID == iOldID) std::memcpy(p + 3, &iNewID, 4);
            }
            i += iLead + 2 + iSize;
        }
    }
}

bool MessageManager::BackupObjectAIMessages( CommandBuffer &oOut )
{
    oOut.Empty(false);
    oOut.SetReadCursorPosition(0);
    if (iFlags & kFlagFlushRunning) return false;
    for (int b = 0; b < 2; ++b)
    {
        CommandBuffer &o = b == 0 ? oMessages : oPending;
        const uint32_t iLead = b == 0 ? 0 : 4;
        CommandBuffer oKept;
        const uint8_t *pData = o.GetData();
        const uint32_t n = o.GetSize();
        uint32_t i = 0;
        while (i + iLead + 3 <= n)
        {
            const uint8_t *p = pData + i + iLead;
            const uint32_t iSize = uint32_t(p[0]) | (uint32_t(p[1]) << 8);
            if (iSize > n - i - iLead - 2) break;
            const uint8_t t = p[2];
            if (t == kTypeObjectHandler || t == kTypeObjectState || t == kTypeObjectVariable)
            {
                float fDelay = 0.0f;
                if (iLead) std::memcpy(&fDelay, pData + i, 4);
                oOut.Write_float(fDelay);
                oOut.AddData(2 + iSize, p);
            }
            else oKept.AddData(iLead + 2 + iSize, pData + i);
            i += iLead + 2 + iSize;
        }
        if (i < n) oKept.AddData(n - i, pData + i);
        o.Empty(false);
        o.AddData(oKept.GetSize(), oKept.GetData());
        o.SetReadCursorPosition(0);
    }
    return true;
}

bool MessageManager::RestoreObjectAIMessages( CommandBuffer &oIn )
{
    const uint8_t *pData = oIn.GetData();
    const uint32_t n = oIn.GetSize();
    uint32_t i = 0;
    while (i + 6 <= n)
    {
        const uint32_t iSize = uint32_t(pData[i + 4]) | (uint32_t(pData[i + 5]) << 8);
        if (iSize > n - i - 6) break;
        float fDelay;
        std::memcpy(&fDelay, pData + i, 4);
        const uint32_t iAt = PendingInsertionPoint(fDelay);
        EnsureRoom(oPending, 6 + iSize);
        oPending.InsertDataAt(6 + iSize, pData + i, iAt);
        i += 6 + iSize;
    }
    oIn.Empty(false);
    oIn.SetReadCursorPosition(0);
    return true;
}

}} // namespace Corvane::EngineCore
