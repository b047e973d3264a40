#pragma once
// Looks at the AI message record under a buffer's read cursor without moving it: its target (the
// user of a user message, the scene of a broadcast) and, for a user message, its model and handler
// names. Every read stays inside the buffer.

#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>

namespace Corvane { namespace EngineCore { class CommandBuffer; } }

namespace Corvane { namespace ClientCore {

// Type 17 gives the user id, type 34 the scene id; false for other types or a short record
bool        PeekAIMessageTargetID       ( const EngineCore::CommandBuffer &oBuffer, uint32_t &iUserID, uint32_t &iSceneID );

// Type 17: the model name followed by the handler name, and the argument count; the offset just
// past the handler name, 0 for other types or a malformed record
uint32_t    PeekAIMessageHandlerName    ( const EngineCore::CommandBuffer &oBuffer, EngineCore::String &sName, uint8_t &iArgumentCount );

}} // namespace Corvane::ClientCore
