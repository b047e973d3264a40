// Paint brush splats, the selection filter, the display filter and its words.

#include "EngineCore/EditionLevel/SceneEditionManager.h"
#include "EngineCore/EditionLevel/Object/ObjectEditionData.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"

namespace Corvane { namespace EngineCore {

void SceneEditionManager::ComputePaintBrushSplatVB( const Vector2 &vCentre, const Vector2 &vSize, float f )
{
    aPaintBrushSplatVertices.RemoveAll(false);
    if (pScene != nullptr)
        if (const Terrain *pTerrain = pScene->GetTerrain())
            pTerrain->ComputeSplatVertices(vCentre, vSize, f, aPaintBrushSplatVertices);
}

// Leaving mesh faces drops the face selection and ends the preview; entering it previews the first
// selected shape, any other filter drops the object selection. The navigation nodes always go.
void SceneEditionManager::SetSelectionFilter( SelectionFilter e )
{
    if (e == eSelectionFilter) return;
    if (eSelectionFilter == kFilterMeshFaces && pTemporaryPreviewObject != nullptr)
    {
        EmptyList(kItemMeshFace, true);
        pPreviewObject = nullptr;
    }
    eSelectionFilter = e;
    if (e == kFilterMeshFaces) SetTemporaryPreviewObject(GetFirstSelectedObject(kItemShape, false));
    else                       ClearObjectSelection(false);
    ClearItemSelection(kItemNavigationNode);
}

void SceneEditionManager::SetDisplayFilter( DisplayFilter e, bool b )
{
    const uint32_t iBit = 1u << (uint32_t(e) % 32u);
    iDisplayFilterMask = b ? (iDisplayFilterMask | iBit) : (iDisplayFilterMask & ~iBit);
}

// Bits 1 to 10 of the mask show the objects having the matching attribute (kinds 0 to 9, in the
// order of the type bits); bit 0 shows the objects without any.
bool SceneEditionManager::TestObjectVisibility( const Object *pObject ) const
{
    if (pObject == nullptr || !pObject->IsVisible()) return false;
    // The type mask names the attributes an object may have; only those are looked at
    uint32_t iKinds = 0;
    for (uint32_t iBits = pObject->GetType() & ((1u << Object::kAttributeKindCount) - 1); iBits != 0; iBits &= iBits - 1)
    {
        const uint32_t k = uint32_t(__builtin_ctz(iBits));
        if (pObject->GetAttributesAt(k) != nullptr) iKinds |= 1u << k;
    }
    if ((iDisplayFilterMask >> 1) & iKinds) return true;
    return iKinds == 0 && (iDisplayFilterMask & 1u) != 0;
}

void SceneEditionManager::SetDisplayFilterString( const String &s )
{
    if (s == sDisplayFilterString) return;
    sDisplayFilterString = s;
    aDisplayFilterWords.RemoveAll(false);
    const char *p = s.GetSafeBuffer();
    const uint32_t n = s.GetLength();
    uint32_t iStart = 0;
    for (uint32_t i = 0; i <= n; ++i)
    {
        if (i < n && p[i] != ' ') continue;
        if (i > iStart) aDisplayFilterWords.Add(s.Mid(iStart, i - iStart));
        iStart = i + 1;
    }
}

namespace {

char LowerASCII( char c )
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool ContainsNoCase( const String &sText, const String &sWord )
{
    const uint32_t n = sText.GetLength(), m = sWord.GetLength();
    const char *t = sText.GetSafeBuffer(), *w = sWord.GetSafeBuffer();
    for (uint32_t i = 0; m <= n && i <= n - m; ++i)
    {
        uint32_t j = 0;
        while (j < m && LowerASCII(t[i + j]) == LowerASCII(w[j])) ++j;
        if (j == m) return true;
    }
    return false;
}

} // namespace

bool SceneEditionManager::TestObjectDisplayFilterString( const Object *pObject ) const
{
    const ObjectEditionData *pData = pObject ? pObject->GetEditionData() : nullptr;
    if (pData == nullptr || aDisplayFilterWords.IsEmpty()) return true;
    for (const String &sWord : aDisplayFilterWords)
        if (ContainsNoCase(pData->GetName(), sWord)) return true;
    return false;
}

}} // namespace Corvane::EngineCore
