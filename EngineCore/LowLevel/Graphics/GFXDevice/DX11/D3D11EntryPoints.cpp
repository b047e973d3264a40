/*
 * Holds the single definition of the shared function table, initially empty.
 */
#include "EngineCore/LowLevel/Graphics/GFXDevice/DX11/D3D11EntryPoints.h"

namespace Corvane { namespace EngineCore {

D3D11EntryPoints D3D11EntryPoints::oTable;

}} // namespace Corvane::EngineCore
