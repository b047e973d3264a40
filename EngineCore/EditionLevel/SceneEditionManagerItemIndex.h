#pragma once
// Beside each ordered selection list: which items it holds and how many items share each key, so
// that selecting many objects (a membership test, then "remove every item of this key" that is
// usually a no-op) does not walk the list. Private to the manager's sources.

#include "EngineCore/EditionLevel/SceneEditionManager.h"

#include <cstddef>
#include <unordered_map>
#include <unordered_set>

namespace Corvane { namespace EngineCore {

class SceneEditionManager::ItemIndex
{
public:
    bool        Contains        ( const SelectionItem &o ) const    { return oItems.count(o) != 0; }
    uint32_t    GetKeyCount     ( uint32_t iKey ) const             { auto it = oKeys.find(iKey); return it == oKeys.end() ? 0 : it->second; }
    void        Add             ( const SelectionItem &o )          { oItems.insert(o); ++oKeys[o.iKey]; }
    void        Remove          ( const SelectionItem &o )
    {
        if (oItems.erase(o) == 0) return;
        auto it = oKeys.find(o.iKey);
        if (it != oKeys.end() && --it->second == 0) oKeys.erase(it);
    }
    void        Clear           ( )                                 { oItems.clear(); oKeys.clear(); }

private:
    struct Hash
    {
        size_t operator()( const SelectionItem &o ) const
        {
            uint64_t h = (uint64_t(uint32_t(o.iType)) << 32) ^ o.iKey;
            h = h * 0x9E3779B97F4A7C15ull ^ ((uint64_t(o.iSubKey1) << 32) | o.iSubKey2);
            return size_t(h * 0xBF58476D1CE4E5B9ull >> 17);
        }
    };
    std::unordered_set<SelectionItem, Hash>    oItems;
    std::unordered_map<uint32_t, uint32_t>     oKeys;              // key -> items holding it
};

}} // namespace Corvane::EngineCore
