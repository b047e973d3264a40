// Helper shapes per object kind and overlays of the selected objects, called from Draw (steps 4 and 5).
// Each draws nothing and succeeds until the per-kind helpers are built.
#include "EngineCore/EditionLevel/RendererEditionManager.h"

namespace Corvane { namespace EngineCore {

bool RendererEditionManager::DrawColliderObjects( Object *, Scene * )          { return true; }   // to be built with the helpers
bool RendererEditionManager::DrawReflectorObjects( Object *, Scene * )         { return true; }   // to be built with the helpers
bool RendererEditionManager::DrawCameraObjects( Scene * )                      { return true; }   // to be built with the helpers
bool RendererEditionManager::DrawHelperObjects( Scene * )                      { return true; }   // to be built with the helpers
bool RendererEditionManager::DrawLightObjects( Scene * )                       { return true; }   // to be built with the helpers
bool RendererEditionManager::DrawSensorObjects( Scene * )                      { return true; }   // to be built with the helpers
bool RendererEditionManager::DrawGroupObjects( Scene * )                       { return true; }   // to be built with the helpers
bool RendererEditionManager::DrawOccluderObjects( Scene * )                    { return true; }   // to be built with the helpers
bool RendererEditionManager::DrawSfxObjects( Scene * )                         { return true; }   // to be built with the helpers
bool RendererEditionManager::DrawProjectorObjects( Scene * )                   { return true; }   // to be built with the helpers
bool RendererEditionManager::DrawSelectedObject( Object *, Object * )          { return true; }   // to be built with the selection overlays

}} // namespace Corvane::EngineCore
