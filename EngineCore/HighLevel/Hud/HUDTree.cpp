#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/HighLevel/Hud/HUDAction.h"
#include "EngineCore/LowLevel/Core/Memory.h"

namespace Corvane { namespace EngineCore {

void HUDTree::Release( )
{
    if (!DropReference()) return;
    HUDTree *pThis = this;
    Memory::Delete(pThis);
}

void HUDTree::SetViewport( const GFXViewport *p )
{
    oViewport = p ? *p : GFXViewport(0.0f, 0.0f, 1.0f, 1.0f);
}

bool HUDTree::UpdateFromInput( bool )
{
    return true;
}

bool HUDTree::RunOneFrame( float )
{
    return true;
}

void HUDTree::Reset( )
{
    pFocusedElement = nullptr;
}

HUDAction *HUDTree::GetActionFromTag( const String & ) const
{
    return nullptr;
}

bool HUDTree::CallAction( HUDAction *pAction )
{
    if (pAction == nullptr) return false;
    return pAction->Run();
}

}} // namespace Corvane::EngineCore
