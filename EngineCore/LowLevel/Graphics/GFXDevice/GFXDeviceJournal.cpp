/*
 * Defines the process-wide journal pointer, null (detached) until Attach sets it.
 */
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceJournal.h"

namespace Corvane { namespace EngineCore {

GFXDeviceJournal *GFXDeviceJournal::pActive = nullptr;

}} // namespace Corvane::EngineCore
