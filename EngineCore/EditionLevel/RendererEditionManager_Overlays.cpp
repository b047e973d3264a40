// Transform tools, measure and paint, screen overlays and scene overlays, called from Draw (steps 4,
// 7, 8, 9 and 11). Each draws nothing and succeeds until the overlays are built.
#include "EngineCore/EditionLevel/RendererEditionManager.h"

namespace Corvane { namespace EngineCore {

bool RendererEditionManager::DrawNavMesh( Scene * )                            { return true; }   // to be built with the scene overlays
bool RendererEditionManager::DrawTerrainGizmos( Scene * )                      { return true; }   // to be built with the scene overlays
bool RendererEditionManager::DrawSectors( Scene * )                            { return true; }   // to be built with the scene overlays
bool RendererEditionManager::DrawObjectTags( Scene * )                         { return true; }   // to be built with the scene overlays
bool RendererEditionManager::DrawTranslationTool( const Vector3 &, const Quaternion &, float, uint8_t, bool, bool, bool ) { return true; }   // to be built with the tool gizmos
bool RendererEditionManager::DrawRotationTool( const Vector3 &, const Quaternion &, float, uint8_t, bool, bool, bool )    { return true; }   // to be built with the tool gizmos
bool RendererEditionManager::DrawScaleTool( const Vector3 &, const Quaternion &, float, uint8_t, bool, bool, bool )       { return true; }   // to be built with the tool gizmos
bool RendererEditionManager::DrawGravityTool( const Vector3 &, const Quaternion &, float, uint8_t, bool, bool, bool )     { return true; }   // to be built with the tool gizmos
bool RendererEditionManager::DrawMeasureDistance( Scene * )                    { return true; }   // to be built with the screen overlays
bool RendererEditionManager::DrawPaintTool( Scene * )                          { return true; }   // to be built with the screen overlays
bool RendererEditionManager::DrawSelectionRectangle( Scene * )                 { return true; }   // to be built with the screen overlays
bool RendererEditionManager::DrawInfoBox( Scene * )                            { return true; }   // to be built with the screen overlays
bool RendererEditionManager::DrawBottomLeftAxis( Scene * )                     { return true; }   // to be built with the screen overlays

}} // namespace Corvane::EngineCore
