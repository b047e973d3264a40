// A document text from the input parsed through the xml package, then edits decoded from the
// rest run on it from Lua: walks, inserts, branch copies, removals while handles are kept, copies
// between documents, empties and texts. Kept handles into destroyed nodes must read as nothing.
#include "ScriptWorldInput.h"
#include "support/ScriptWorld.h"

#include <lua.hpp>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

VelmoTest::ScriptWorld *pWorld = nullptr;
constexpr size_t kMaxOperations = 160;
constexpr size_t kMaxBranchCopies = 6;     // each may double the document

// Lua for one operation; E(n) picks a kept element, A(n) a kept attribute (nil when none)
std::string Operation( uint8_t iOp, uint8_t iArg )
{
    const std::string a = std::to_string(iArg), b = std::to_string(iArg / 7);
    switch (iOp % 16)
    {
        case 0:  return "keep(xml.getRootElement(D))";
        case 1:  return "keep(xml.getElementChildAt(E(" + a + "), " + std::to_string(iArg % 6) + "))";
        case 2:  return "keep(xml.getElementParent(E(" + a + ")))";
        case 3:  return "keep(xml.getElementNextSibling(E(" + a + ")))";
        case 4:  return "keep(xml.getElementFirstChild(E(" + a + ")))";
        case 5:  return "keep(xml.insertElementChildAt(E(" + a + "), " + std::to_string(iArg % 5) + ", 'n', ''))";
        case 6:  return "keep(xml.appendElementChildElement(E(" + a + "), E(" + b + ")))";
        case 7:  return "keep(xml.insertElementChildElementAt(E(" + a + "), " + std::to_string(iArg % 4) + ", E(" + b + ")))";
        case 8:  return "xml.removeElementChildAt(E(" + a + "), " + std::to_string(iArg % 4) + ")";
        case 9:  return "xml.removeElementChild(E(" + a + "), E(" + b + "))";
        case 10: return "keepA(xml.appendElementAttribute(E(" + a + "), 'k', 'v'))";
        case 11: return "xml.removeElementAttributeAt(E(" + a + "), " + std::to_string(iArg % 3) + ") xml.getAttributeName(A(" + b + "))";
        case 12: return (iArg & 1) ? "xml.copy(D, F)" : "xml.copy(F, D)";
        case 13: return "xml.toString(E(" + a + ")) xml.getElementName(E(" + b + ")) xml.setElementValue(E(" + b + "), 'v')";
        case 14: return (iArg % 8 == 0) ? "xml.empty(D)" : "xml.removeElementAttribute(E(" + a + "), A(" + b + "))";
        default: return "xml.createFromString(D, T)";
    }
}

void Start( )
{
    static VelmoTest::ScriptWorld oWorld;     // gone before the Kernel at exit
    pWorld = &oWorld;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (pWorld == nullptr) Start();
    if (iSize > 4096) return 0;
    const uint8_t *pEnd = static_cast<const uint8_t *>(std::memchr(pData, 0, iSize));
    const size_t iText = pEnd ? size_t(pEnd - pData) : iSize;
    lua_pushlstring(pWorld->L(), reinterpret_cast<const char *>(pData), iText);
    lua_setglobal(pWorld->L(), "T");
    std::string sCode =
        "local H, K = { }, { } "
        "local function keep(h) if h then H[#H + 1] = h end end "
        "local function keepA(h) if h then K[#K + 1] = h end end "
        "local function E(i) if #H == 0 then return nil end return H[i % #H + 1] end "
        "local function A(i) if #K == 0 then return nil end return K[i % #K + 1] end "
        "D, F = xml.newInstance(), xml.newInstance() xml.createFromString(D, T) xml.createFromString(F, '<f><g a=\"1\"/></f>') ";
    size_t n = 0, iCopies = 0;
    for (size_t i = iText + 1; i + 1 < iSize && n < kMaxOperations; i += 2, ++n)
    {
        uint8_t iOp = pData[i];
        if (iOp % 16 == 6 || iOp % 16 == 7) { if (++iCopies > kMaxBranchCopies) iOp = 13; }
        sCode += Operation(iOp, pData[i + 1]) + "\n";
    }
    sCode += "for i = 1, #H do xml.getElementName(H[i]) xml.getElementChildCount(H[i]) end "
             "for i = 1, #K do xml.getAttributeValue(K[i]) end return xml.toString(xml.getRootElement(D))";
    const std::string s = pWorld->Call(sCode);
    if (s.rfind("error:", 0) == 0) __builtin_trap();
    FuzzSupport::ForgetScriptInput(*pWorld, FuzzSupport::kForgetLuaGarbage);
    return 0;
}
