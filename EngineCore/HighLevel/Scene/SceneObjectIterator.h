#pragma once
// The one way the engine walks a scene's objects: every object in ascending identifier order, or
// only those of one kind through the scene's fast access lists (in the objects' creation order),
// each walk filtered by a type mask (0x7FFFFFFF: every object; 0: dummies only; otherwise the
// objects sharing a bit with it).

#include "EngineCore/HighLevel/Scene/Scene.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class SceneObjectIterator
{
public:
    explicit    SceneObjectIterator( const Scene *pScene )          : pScene(pScene) { }

    Object     *GetFirstObject  ( uint32_t iType );                 // one attribute bit walks its fast list
    Object     *GetFirstObjectWithAIController   ( uint32_t iType ) { return FirstInList(Scene::kFastListAI, iType); }
    Object     *GetFirstObjectWithAnimController ( uint32_t iType ) { return FirstInList(Scene::kFastListAnimation, iType); }
    Object     *GetFirstObjectWithDYNController  ( uint32_t iType ) { return FirstInList(Scene::kFastListDynamics, iType); }
    Object     *GetFirstObjectWithNAVController  ( uint32_t iType ) { return FirstInList(Scene::kFastListNavigation, iType); }
    Object     *GetFirstObjectWithSoundController( uint32_t iType ) { return FirstInList(Scene::kFastListSound, iType); }
    Object     *GetNextObject   ( );                                // null at the end

private:
    Object     *FirstInList     ( uint32_t iList, uint32_t iType );
    Object     *GetNextObjectFast( );
    bool        Accepts         ( const Object *p ) const;

    const Scene *pScene;
    uint32_t    iIndex          = 0;
    uint32_t    iTypeMask       = Object::kTypeAny;
    const Scene::ObjectList *pFastList = nullptr;                   // null: the objects table
};

inline bool SceneObjectIterator::Accepts( const Object *p ) const
{
    if (iTypeMask == Object::kTypeAny) return true;
    return iTypeMask == 0 ? p->GetType() == 0 : (p->GetType() & iTypeMask) != 0;
}

}} // namespace Corvane::EngineCore
