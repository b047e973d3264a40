#pragma once
// The relay's frames: a 17-byte little-endian header (tag, kind letter, payload length, sender,
// target) and a payload. Writers frame AI message records and voice blocks; the reader splits
// received bytes into frames, checks them and routes them. The peeks look at the AI message record
// under a buffer's read cursor without moving it. Every read stays inside its buffer.

#include "EngineCore/LowLevel/Core/String.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace Corvane { namespace EngineCore { class Buffer; class CommandBuffer; } }

namespace Corvane { namespace ClientCore {

class ZVBINConnectionManager;
class ZVBINRequest;

namespace ZVBINFrame
{
    inline constexpr uint32_t kHeaderSize       = 17;
    inline constexpr uint32_t kKindOffset       = 4;
    inline constexpr uint32_t kLengthOffset     = 5;
    inline constexpr uint32_t kSenderOffset     = 9;
    inline constexpr uint32_t kTargetOffset     = 13;
    inline constexpr uint32_t kVoicePrefixSize  = 8;            // D and the format
    inline constexpr uint32_t kMaxRecordLength  = 0xFFFF + 2;   // a message record, its size field included
    inline constexpr uint32_t kMaxVoiceBytes    = 1u << 20;     // D
    inline constexpr uint32_t kMaxOtherLength   = 64u << 10;    // session frames and unknown kinds
    inline constexpr char     kTagDefault[]     = "QXS5";       // the default mode's tag
    inline constexpr char     kTagOther[]       = "QXN5";
}

// The 17 header bytes at p: the tag's 4 characters, the kind letter, the payload length, the
// sender and the target, little-endian (inline: every queued message writes one)
inline void PutZVBINFrameHeader( uint8_t *p, const char *pTag, char cKind, uint32_t iLength, uint32_t iSender, uint32_t iTarget )
{
    std::memcpy(p, pTag, 4);
    p[ZVBINFrame::kKindOffset] = uint8_t(cKind);
    static_assert(ZVBINFrame::kSenderOffset == ZVBINFrame::kLengthOffset + 4 && ZVBINFrame::kTargetOffset == ZVBINFrame::kSenderOffset + 4);
    uint32_t aFields[3] = { iLength, iSender, iTarget };
    if constexpr (std::endian::native != std::endian::little)
        for (uint32_t &v : aFields) v = __builtin_bswap32(v);
    std::memcpy(p + ZVBINFrame::kLengthOffset, aFields, sizeof aFields);
}

// Frames the record under the cursor as 'M' (type 17) or 'B' (type 34) into the output. Without
// an output the record is skipped. A broadcast leaves the cursor on the record and gives false, so
// that the caller also delivers it here; otherwise the cursor moves past the record and the result
// is true.
bool        WriteZVBINMessageFrame      ( EngineCore::Buffer *pOut, ZVBINConnectionManager *pManager, EngineCore::CommandBuffer &oRecords,
                                          uint32_t iSenderID, uint32_t iTargetID );
// The output becomes one 'N' frame of the audio bytes (which may be the output itself); true
bool        WriteZVBINStreamFrame       ( const EngineCore::Buffer &oAudio, EngineCore::Buffer &oOut, ZVBINConnectionManager *pManager,
                                          uint32_t iSenderID, uint32_t iFormat );

// Splits received bytes into frames and routes them into the destinations (each may be null);
// returns the bytes consumed: the end of the last complete frame, bytes in front of a tag included.
// A frame over its kind's size cap or carrying a malformed record is rejected
// (ZVBINRequest::RejectReceivedFrame: a peer's connection is closed, a client's dropped); the parse
// stops there. A server takes a peer's messages only from the user bound to the connection, and
// from a peer not admitted yet only session frames and the voice that admits it, within
// ZVBINRequest::kMaxUnadmittedBytes in all (anything else closes it).
uint32_t    ParseZVBINFrames            ( ZVBINRequest &oConnection, EngineCore::Buffer &oReceived, EngineCore::CommandBuffer *pAIMessages,
                                          EngineCore::Buffer *pSessionFrames, EngineCore::Buffer *pVoiceFrames );

// A frame tag ("QXS5" or "QXN5") in the 4 bytes at p
inline bool IsZVBINFrameTagAt( const uint8_t *p )
{
    return p[0] == 'Q' && p[1] == 'X' && (p[2] == 'S' || p[2] == 'N') && p[3] == '5';
}

// The offset of the first frame tag ("QXS5" or "QXN5") at or after iFrom, -1 when none
int64_t     FindZVBINFrameTag           ( const uint8_t *pData, uint32_t iFrom, uint32_t iSize );

// Type 17 gives the user id, type 34 the scene id; false for other types or a short record
bool        PeekAIMessageTargetID       ( const EngineCore::CommandBuffer &oBuffer, uint32_t &iUserID, uint32_t &iSceneID );

// Type 17: the model name followed by the handler name, and the argument count; the offset just
// past the handler name, 0 for other types or a malformed record
uint32_t    PeekAIMessageHandlerName    ( const EngineCore::CommandBuffer &oBuffer, EngineCore::String &sName, uint8_t &iArgumentCount );

}} // namespace Corvane::ClientCore
