#pragma once
// The AI message queue of one game. Senders build a message argument by argument, then send it at
// once or post it with a delay; the game delivers the queued messages once per frame, and any code
// may flush again from inside a handler (nested flushes, at most 32). Messages sent while messages
// are delivered are bounces, limited per flush.
//
// Messages are byte records, the form the network layer also speaks (little-endian):
//   u16 size (bytes after this field), u8 type, target (objects: u32 scene ID, u32 object ID;
//   any other type: one u32), u32 model name length (with terminator, 0 for none), the name and its
//   terminator, u8 argument count, then per argument a tag and its value:
//   0 nil | 1 u8 boolean | 2 s8 | 3 u8 | 4 s16 | 5 u16 | 6 s32 | 7 u32 | 8 f32 | 9 u32 length
//   (with terminator, 0 for none) + text + terminator | 10 u32 object key (0: none).
// An object travels as its process-unique 32-bit key, never as an address; an unknown key decodes
// as no object. Pending records are a f32 delay followed by a record, in ascending delay order.
// Records handed in from outside are checked whole before they are queued.

#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/CommandBuffer.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"

#include <cstdint>
#include <cstring>

namespace Corvane { namespace EngineCore {

class AIInstance;
class Game;
class GamePlayer;
class Object;
class Scene;
class String;

class MessageManager
{
public:
    enum AIMessageType : uint8_t
    {
        kTypeObjectHandler      = 1,
        kTypeObjectState        = 2,
        kTypeObjectVariable     = 4,
        kTypeUserHandler        = 17,
        kTypeUserState          = 18,
        kTypeUserVariable       = 20,
        kTypeSceneHandler       = 34,
    };
    enum ArgumentTag : uint8_t
    {
        kTagNil = 0, kTagBoolean = 1, kTagInt8 = 2, kTagUInt8 = 3, kTagInt16 = 4, kTagUInt16 = 5,
        kTagInt32 = 6, kTagUInt32 = 7, kTagFloat = 8, kTagString = 9, kTagObject = 10, kTagCount = 11
    };
    typedef bool (*FlushCallback)( CommandBuffer &oMessages, void *pUserData );

    static constexpr uint32_t kDefaultMaxMessageBouncePerFrame = 512;
    static constexpr uint32_t kMaxArguments     = 255;
    static constexpr uint32_t kMaxFlushDepth    = 32;
    static constexpr uint32_t kMaxNameLength    = 254;              // a name slot holds 255 bytes with the terminator
    static constexpr uint32_t kMaxRecordSize    = 0xFFFF;           // bytes after the size field

    // Lifetime
                MessageManager  ( );
                MessageManager  ( const MessageManager &o );
    MessageManager &operator=   ( const MessageManager &o );
               ~MessageManager  ( );

    // Building and sending
    void        PushMessageArgument( bool b );
    void        PushMessageArgument( float f );                     // inline below
    void        PushMessageArgument( const char *pText );           // null: no text
    void        PushMessageArgument( const String &s );
    void        PushMessageArgument( const Object *p );             // null: no object
    void        PushMessageArgument( );                             // nil
    uint8_t     GetPushedArgumentCount( ) const                     { return iArgumentCount; }
    bool        SendAIMessage   ( const Object *pTarget, const char *pModel, uint8_t iType );
    bool        SendAIMessage   ( const GamePlayer *pTarget, const char *pModel, uint8_t iType );
    bool        SendAIMessage   ( const Scene *pTarget, const char *pModel, uint8_t iType );
    bool        SendAIMessage   ( uint32_t iTarget, const char *pModel, uint8_t iType );
    bool        PostAIMessage   ( const Object *pTarget, const char *pModel, uint8_t iType, float fDelay );
    bool        PostAIMessage   ( const GamePlayer *pTarget, const char *pModel, uint8_t iType, float fDelay );
    bool        PostAIMessage   ( const Scene *pTarget, const char *pModel, uint8_t iType, float fDelay );
    bool        PostAIMessage   ( uint32_t iTarget, const char *pModel, uint8_t iType, float fDelay );
    bool        SendAIMessageBuffer( const CommandBuffer &oRecords );  // whole records; malformed ones dropped

    // Delivery
    bool        FlushAIMessages ( );                                // false only without a current game
    bool        UpdateAIPendingMessages( float fElapsed );

    // Maintenance
    void        InvalidateObjectReferences( const Object *p );
    void        ChangePlayerIDReferences( uint32_t iOldID, uint32_t iNewID );
    bool        BackupObjectAIMessages( CommandBuffer &oOut );
    bool        RestoreObjectAIMessages( CommandBuffer &oIn );
    void        Reset           ( );

    // Settings and accessors
    void        SetMaxMessageBouncePerFrame( uint32_t n )           { iMaxMessageBouncePerFrame = n; }
    uint32_t    GetMaxMessageBouncePerFrame( ) const                { return iMaxMessageBouncePerFrame; }
    void        SetPrioritizeEventBounces( bool b )                 { iFlags = uint8_t(b ? (iFlags | kFlagPrioritize) : (iFlags & ~kFlagPrioritize)); }
    bool        GetPrioritizeEventBounces( ) const                  { return (iFlags & kFlagPrioritize) != 0; }
    void        SetAIMessageFlushCallback( FlushCallback p, void *pUserData ) { pFlushCallback = p; pFlushCallbackUserData = pUserData; }
    CommandBuffer &GetAIMessageBuffer( )                            { return oMessages; }
    CommandBuffer &GetAIPendingMessageBuffer( )                     { return oPending; }
    uint32_t    GetAIMessageBufferSize( ) const                     { return oMessages.GetSize(); }
    uint32_t    GetAIPendingMessageBufferSize( ) const              { return oPending.GetSize(); }
    bool        IsFlushRunning  ( ) const                           { return (iFlags & kFlagFlushRunning) != 0; }

    // The size of the record at an offset (size field included) when it is well formed, else 0
    static uint32_t CheckRecord ( const uint8_t *pData, uint32_t iAvailable );

    // Resolved targets are kept while nothing they depend on has changed: whatever changes which
    // object, user or AI instance a record's target names (objects and users added to or removed
    // from their tables, scenes referenced or dropped, instances made, destroyed or given another
    // model, a model's name changed) calls this, and every kept target is looked up again.
    static void InvalidateResolvedTargets( );

private:
    static constexpr uint8_t kFlagFlushRunning  = 0x01;
    static constexpr uint8_t kFlagPrioritize    = 0x02;

    struct Target { uint32_t iFirst = 0, iSecond = 0; };
    // A target found by a full look-up, kept for the next records to the same target: the object
    // (null for a user) and its scene (null for a runtime object), and the instance. What may
    // change without a new generation (activity, the controller flag, the scene's loaded state,
    // the instance's enabled flag) is checked at each use.
    struct ResolvedTarget
    {
        uint64_t        iGeneration     = 0;                        // 0: empty
        const void     *pGame           = nullptr;
        uint64_t        iTarget         = 0;                        // the first field, then the object ID (0 for a user)
        const Object   *pObject         = nullptr;
        const Scene    *pScene          = nullptr;
        AIInstance     *pInstance       = nullptr;
    };
    static constexpr uint32_t kResolvedTargets = 8;                 // direct-mapped by target
    // The header of the last record resolved through a kept target, byte for byte from its type
    // to its model name: a record that repeats it (a burst to one target) takes its result without
    // reading its fields, under the same generation and game
    static constexpr uint32_t kLastHeaderBytes = 32;
    struct LastHeader
    {
        uint64_t        iGeneration     = 0;                        // 0: empty
        const void     *pGame           = nullptr;
        uint32_t        iBytes          = 0;
        uint8_t         aBytes[kLastHeaderBytes] = { };
        const Object   *pObject         = nullptr;
        const Scene    *pScene          = nullptr;
        AIInstance     *pInstance       = nullptr;
    };
    bool        BuildHeader     ( const Target &oTarget, const char *pModel, uint8_t iType );
    bool        Send            ( const Target &oTarget, const char *pModel, uint8_t iType );
    bool        Post            ( const Target &oTarget, const char *pModel, uint8_t iType, float fDelay );
    static Target ObjectTarget  ( const Object *p, uint8_t iType );
    void        ClearArguments  ( );
    void        PushText        ( const char *pText, uint32_t iLength );  // a tag 9 argument; null: no text
    void        PushNumber      ( float f );                        // the rest of PushMessageArgument(float)
    uint32_t    PendingInsertionPoint( float fDelay );
    // The receiver of a record, and where its arguments begin (the header is read once)
    AIInstance *FindInstance    ( const uint8_t *pRecord, uint32_t iSize, uint32_t &iArguments ) const;
    AIInstance *FindInstanceByHeader( const Game *pGame, const uint8_t *pRecord, uint32_t iSize, uint32_t &iArguments,
                                  const Object *&pObject, const Scene *&pScene ) const;
    void        KeepLastHeader  ( const Game *pGame, const uint8_t *pRecord, uint32_t iArguments, const ResolvedTarget &t ) const;
    void        Deliver         ( AIInstance *pInstance, const uint8_t *pRecord, uint32_t iSize, uint32_t iArguments );
    void        InvalidateIn    ( CommandBuffer &o, uint32_t iFrom, bool bPending, uint32_t iSceneID, uint32_t iObjectID, uint32_t iKey );

    CommandBuffer   oMessages;
    CommandBuffer   oPending;
    CommandBuffer   oArguments;
    CommandBuffer   oHeader;
    uint32_t        iMaxMessageBouncePerFrame   = kDefaultMaxMessageBouncePerFrame;
    Array<AIVariable, kMemAI> aArgumentSlots[kMaxFlushDepth];      // per flush depth, made on first use
    char            aNameSlots[kMaxFlushDepth][kMaxNameLength + 1] = { };
    uint8_t         aNameSlotLengths[kMaxFlushDepth] = { };        // each slot's text length
    float           fMaxPendingDelay            = 0.0f;
    uint8_t         iArgumentCount              = 0;
    uint8_t         iFlags                      = 0;
    int16_t         iFlushDepth                 = -1;
    uint32_t        iBounceInsertionOffset      = 0;
    FlushCallback   pFlushCallback              = nullptr;
    void           *pFlushCallbackUserData      = nullptr;
    mutable ResolvedTarget aResolvedTargets[kResolvedTargets];     // kept by FindInstance
    mutable LastHeader oLastHeader;                                 // kept by FindInstance
};

// Every sender pushes numbers: while the buffer has room, the tag and the value are written in
// place with nothing called (little-endian, as the record says)
inline void MessageManager::PushMessageArgument( float f )
{
    // Everything read before the bytes are written: a byte store may alias the fields
    const uint32_t iAt = oArguments.GetSize();
    const uint8_t n = iArgumentCount;
    if (n < kMaxArguments && oArguments.GetCapacity() - iAt >= 5)
    {
        uint8_t *p = oArguments.GetData() + iAt;
        oArguments.SetDataSize(iAt + 5);
        iArgumentCount = uint8_t(n + 1);
        uint32_t v;
        std::memcpy(&v, &f, 4);
        p[0] = kTagFloat;
        p[1] = uint8_t(v); p[2] = uint8_t(v >> 8); p[3] = uint8_t(v >> 16); p[4] = uint8_t(v >> 24);
        return;
    }
    PushNumber(f);
}

}} // namespace Corvane::EngineCore
