/*
 * Defines the constant-initialised default options whose address GetDefault returns.
 */
#include "EngineCore/HighLevel/Xml/DisplayOptions.h"

namespace Corvane { namespace EngineCore {

constinit const DisplayOptions DisplayOptions::oDefault;

}} // namespace Corvane::EngineCore
