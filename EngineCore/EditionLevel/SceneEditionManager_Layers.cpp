// Editing layers. Each layer lists the IDs of its objects (resolved through the bound scene, so
// that nothing dangles) and every object's edition data records its layer; the operations that
// move or renumber layers keep both in step.

#include "EngineCore/EditionLevel/SceneEditionManager.h"
#include "EngineCore/EditionLevel/Object/ObjectEditionData.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"

#include <algorithm>

namespace Corvane { namespace EngineCore {

namespace {

constexpr uint32_t kBaseLayerColors[4] = { 0x575757FFu, 0x57CC57FFu, 0x5757CCFFu, 0x575700FFu };
constexpr uint32_t kOutOfRangeLayerColor = 0x808080FFu;

} // namespace

bool SceneEditionManager::AddLayer( uint16_t &iIndex )
{
    const uint32_t i = aLayers.GetCount();
    if (i >= 0xFFFFu) return false;                                 // 16-bit indexes; 65535 means no layer
    const uint32_t c = kBaseLayerColors[i % 4], k = i / 4;
    const uint32_t g = (((c >> 16) & 0xFF) + k * 35) & 0xFF;
    const uint32_t b = (((c >> 8) & 0xFF) + k * 51) & 0xFF;
    Layer o;
    o.oColor.SetR8G8B8A8((c & 0xFF0000FFu) | (g << 16) | (b << 8));
    if (aLayers.Add(o) == Array<Layer, 0>::kInvalidIndex) return false;
    iIndex = uint16_t(i);
    return true;
}

// The edition data of each object of layer i is made to say i (objects gone from the scene or
// without a bound scene cannot be reached and are passed over).
void SceneEditionManager::RenumberLayerObjects( uint16_t i )
{
    if (pScene == nullptr || i >= aLayers.GetCount()) return;
    for (uint32_t iID : aLayers[i].aObjectIDs)
    {
        Object *p = pScene->GetObjectWithID(iID);
        if (ObjectEditionData *pData = p ? p->GetEditionData() : nullptr) pData->SetLayer(i);
    }
}

// Removes layer i (never the default one): its objects join the default layer, the layers after
// it move down by one and their objects are renumbered.
void SceneEditionManager::RemoveLayerAndMoveObjects( uint16_t i, uint16_t iTo )
{
    Layer &oTo = aLayers[iTo];
    for (uint32_t iID : aLayers[i].aObjectIDs) oTo.aObjectIDs.AddIfNotPresent(iID);
    aLayers.RemoveAt(i);
    if (iDefaultLayer > i) --iDefaultLayer;
    for (uint32_t j = i; j < aLayers.GetCount(); ++j) RenumberLayerObjects(uint16_t(j));
    RenumberLayerObjects(iDefaultLayer);
}

void SceneEditionManager::RemoveLayer( uint16_t i )
{
    if (i >= aLayers.GetCount() || i == iDefaultLayer) return;
    if (iDefaultLayer < aLayers.GetCount())
    {
        RemoveLayerAndMoveObjects(i, iDefaultLayer);
        return;
    }
    // A default layer set past the layers: the removed layer's objects keep no listed layer
    if (pScene != nullptr)
        for (uint32_t iID : aLayers[i].aObjectIDs)
        {
            Object *p = pScene->GetObjectWithID(iID);
            if (ObjectEditionData *pData = p ? p->GetEditionData() : nullptr) pData->SetLayer(iDefaultLayer);
        }
    aLayers.RemoveAt(i);
    for (uint32_t j = i; j < aLayers.GetCount(); ++j) RenumberLayerObjects(uint16_t(j));
}

void SceneEditionManager::RemoveAllLayers( )
{
    if (iDefaultLayer >= aLayers.GetCount()) iDefaultLayer = 0;
    while (aLayers.GetCount() > 1)
    {
        const uint16_t i = aLayers.GetCount() - 1 == iDefaultLayer ? uint16_t(iDefaultLayer - 1) : uint16_t(aLayers.GetCount() - 1);
        Layer &oTo = aLayers[iDefaultLayer];
        for (uint32_t iID : aLayers[i].aObjectIDs) oTo.aObjectIDs.AddIfNotPresent(iID);
        aLayers.RemoveAt(i);
        if (iDefaultLayer > i) --iDefaultLayer;
    }
    RenumberLayerObjects(0);
}

void SceneEditionManager::SwapLayers( uint16_t a, uint16_t b )
{
    if (a >= aLayers.GetCount() || b >= aLayers.GetCount() || a == b) return;
    aLayers.Swap(a, b);
    RenumberLayerObjects(a);
    RenumberLayerObjects(b);
}

String SceneEditionManager::GetLayerName( uint16_t i ) const
{
    return i < aLayers.GetCount() ? aLayers[i].sName : String();
}

bool SceneEditionManager::SetLayerName( uint16_t i, const String &s )
{
    if (i >= aLayers.GetCount()) return false;
    aLayers[i].sName = s;
    return true;
}

GFXColor SceneEditionManager::GetLayerColor( uint16_t i ) const
{
    if (i < aLayers.GetCount()) return aLayers[i].oColor;
    GFXColor c;
    c.SetR8G8B8A8(kOutOfRangeLayerColor);
    return c;
}

bool SceneEditionManager::SetLayerColor( uint16_t i, const GFXColor &c )
{
    if (i >= aLayers.GetCount()) return false;
    aLayers[i].oColor = AdjustLayerColor(c);
    return true;
}

// Opaque, and lifted off black or pulled off white by 16 per channel (8-bit wrap) when the
// lightness (0 to 240) is below 15 or above 220.
GFXColor SceneEditionManager::AdjustLayerColor( const GFXColor &c )
{
    const uint32_t v = c.GetR8G8B8A8();
    uint8_t r = uint8_t(v >> 24), g = uint8_t(v >> 16), b = uint8_t(v >> 8), a = uint8_t(v);
    const uint32_t iMax = std::max({ r, g, b }), iMin = std::min({ r, g, b });
    const uint32_t L = ((iMax + iMin) * 240 + 256) / 512;
    if (a < 255 || L < 15 || L > 220)
    {
        a = 255;
        const int d = L < 15 ? 16 : L > 220 ? -16 : 0;
        r = uint8_t(r + d);
        g = uint8_t(g + d);
        b = uint8_t(b + d);
    }
    GFXColor o;
    o.SetR8G8B8A8((uint32_t(r) << 24) | (uint32_t(g) << 16) | (uint32_t(b) << 8) | a);
    return o;
}

bool SceneEditionManager::SetLayerFlag( uint16_t i, uint32_t iFlag, bool b )
{
    if (i >= aLayers.GetCount()) return false;
    uint32_t &f = aLayers[i].iFlags;
    f = b ? (f | iFlag) : (f & ~iFlag);
    return true;
}

Object *SceneEditionManager::GetLayerObjectAt( uint16_t i, uint32_t j ) const
{
    if (pScene == nullptr || i >= aLayers.GetCount() || j >= aLayers[i].aObjectIDs.GetCount()) return nullptr;
    return pScene->GetObjectWithID(aLayers[i].aObjectIDs[j]);
}

uint16_t SceneEditionManager::GetObjectLayer( const Object *pObject ) const
{
    const ObjectEditionData *pData = pObject ? pObject->GetEditionData() : nullptr;
    return pData ? pData->GetLayer() : iDefaultLayer;
}

bool SceneEditionManager::SetObjectLayer( Object *pObject, uint16_t i )
{
    ObjectEditionData *pData = pObject ? pObject->GetEditionData() : nullptr;
    if (pData == nullptr || i >= aLayers.GetCount()) return false;
    const uint32_t iID = pObject->GetID();
    const uint16_t iOld = pData->GetLayer();
    if (iOld != i && iOld < aLayers.GetCount()) aLayers[iOld].aObjectIDs.Remove(iID);
    aLayers[i].aObjectIDs.AddIfNotPresent(iID);
    pData->SetLayer(i);
    return true;
}

}} // namespace Corvane::EngineCore
