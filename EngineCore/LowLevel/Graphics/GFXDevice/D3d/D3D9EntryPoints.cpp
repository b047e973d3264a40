/*
 * Gives the process-wide table its storage; its entries start null.
 */
#include "EngineCore/LowLevel/Graphics/GFXDevice/D3d/D3D9EntryPoints.h"

namespace Corvane { namespace EngineCore {

D3D9EntryPoints D3D9EntryPoints::oTable;

}} // namespace Corvane::EngineCore
