/*
 * Compares the script packages that AIScriptAPI hands out with expected tables kept in this file.
 * One table fixes the order, names and record counts. The others say which records of a package
 * may point to the same C function, so a shared function is accepted only when its pair of names
 * is found in one of them. Each test builds its own AIScriptAPI and only reads from it, so the
 * tests share no changing state and can run in any order. A package or record that is added, moved
 * or hidden needs the matching row changed here.
 */
#include "EngineCore/HighLevel/AI/API/AIScriptAPI.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIPackage.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Corvane::EngineCore;

namespace {

// The 36 packages in their registration order, with their record counts.
struct PackageRow { const char *pName; uint32_t iFunctions, iHiddenFunctions, iConstants, iHiddenConstants; };
// The row order is checked too, so "collider" has to stay before "cache" although the alphabet
// says otherwise. The function and constant counts include the hidden records: "ai" with 10, 10
// has ten functions and all ten are hidden, while "hud" has 362 of which 22 are hidden.
const PackageRow aPackageTable[] = {
    { "ai",          10, 10,   0,  0 },
    { "animation",   40,  1,  10,  0 },
    { "application", 85,  4,  81,  1 },
    { "camera",      47,  0,   5,  0 },
    { "collider",     6,  0,   0,  0 },
    { "cache",       12,  0,   3,  0 },
    { "debug",       18,  2,   1,  1 },
    { "dynamics",   113, 10,   6,  0 },
    { "group",        2,  0,   0,  0 },
    { "hashtable",   13,  0,   0,  0 },
    { "hud",        362, 22, 181, 20 },
    { "input",       12,  1, 146, 12 },
    { "light",        9,  0,   2,  0 },
    { "log",          5,  0,   0,  0 },
    { "math",        41,  0,   3,  0 },
    { "mesh",        36,  0,   4,  1 },
    { "microphone",  18,  0,   0,  0 },
    { "music",        9,  2,   0,  0 },
    { "navigation",  27,  0,   0,  0 },
    { "network",      9,  0,   6,  0 },
    { "object",      88,  3,  25,  1 },
    { "pixelmap",    26,  0,   8,  0 },
    { "projector",   16,  0,   5,  0 },
    { "scene",      169,  2,  11,  0 },
    { "sensor",      22,  0,   2,  0 },
    { "server",      10,  1,   3,  0 },
    { "session",      2,  0,   3,  0 },
    { "sfx",         67,  3,   1,  0 },
    { "shape",      129, 13,  17,  0 },
    { "sound",       18,  1,  40,  0 },
    { "string",      33,  9,   0,  0 },
    { "system",      49,  2,  80,  0 },
    { "table",       21,  0,   0,  0 },
    { "user",        60,  8,  18,  0 },
    { "video",       12,  0,   0,  0 },
    { "xml",         38,  0,   0,  0 },
};

// Records that name one C function: the second name is an alias. Any other shared function is a
// copying mistake in a record file.
struct AliasGroup { const char *pPackage, *pFirst, *pSecond; };
// The order of the two names does not matter, but both must be in the named package. A pair covers
// just its own two names, so a third name for the same function would need a row for each pair;
// aAliasSets exists for that case.
const AliasGroup aAliasGroups[] = {
    { "ai", "setget",       "setBaseVariable" },
    { "ai", "changeState",  "sendStateChange" },
    { "scene", "setObjectTag", "setRuntimeObjectTag" },
    { "dynamics", "addLinearImpulse", "addPonctualForce" },
    { "dynamics", "addForce", "addConstantForce" },
    { "system", "getOSLanguage", "getLanguage" },
    { "dynamics", "addAngularImpulse", "addPonctualTorque" },
    { "dynamics", "addTorque", "addConstantTorque" },
    { "dynamics", "setHinge2JointAxis1AngleLimitMin", "setHinge2JointAxis1AngleMin" },
    { "dynamics", "setHinge2JointAxis1AngleLimitMax", "setHinge2JointAxis1AngleMax" },
    { "sfx", "startParticleEmitterAt", "playParticleEmitterAt" },
    { "animation", "changeClip", "setCurrentClip" },
    { "shape", "setSkeletonJointCustomScale", "setSkeletonJointScale" },
    { "application", "unsetCurrentUserEnvironmentVariable", "removeCurrentUserEnvironmentVariable" },
};

// Larger groups of records that name one C function: any two of a set
struct AliasSet { const char *pPackage; const char *aNames[6]; };
// Each list must end with nullptr because InOneAliasSet walks it until it meets one, which leaves
// room for five names in the array of six. A set of five allows 10 pairs and the set of four
// allows 6.
const AliasSet aAliasSets[] = {
    { "hud", { "enableLabelTextAntialiasing", "enableEditTextAntialiasing", "enableCheckTextAntialiasing",
               "enableButtonTextAntialiasing", "enableListTextAntialiasing", nullptr } },
    { "hud", { "isLabelTextAntialiasingEnabled", "isEditTextAntialiasingEnabled", "isCheckTextAntialiasingEnabled",
               "isButtonTextAntialiasingEnabled", "isListTextAntialiasingEnabled", nullptr } },
    { "hud", { "getLabelTextTotalLineCount", "getEditTextTotalLineCount", "getCheckTextTotalLineCount",
               "getButtonTextTotalLineCount", nullptr } },
};

// True when one set of the package holds both names. Finding them in two different sets is not
// enough, which is why the flags start at false again for each set.
bool InOneAliasSet( const char *pPackage, const char *a, const char *b )
{
    for (const AliasSet &o : aAliasSets)
    {
        if (strcmp(o.pPackage, pPackage) != 0) continue;
        bool bA = false, bB = false;
        // The flags are gathered over the whole list, so the names may appear in either order.
        for (const char *const *p = o.aNames; *p; ++p) { bA |= strcmp(*p, a) == 0; bB |= strcmp(*p, b) == 0; }
        if (bA && bB) return true;
    }
    return false;
}

// Records without function that share one function doing nothing, any two of them in a package
const AliasGroup aNoOpGroups[] = {
    { "hud", "setDefaultOnKeyUpAction", "setDefaultOnKeyDownAction" },
    { "hud", "setDefaultHilightedBackgroundColor", "setDefaultHilightedForegroundColor" },
    { "hud", "setDefaultHilightedBorderColor", "setDefaultFocusedBackgroundColor" },
    { "hud", "setDefaultFocusedForegroundColor", "setDefaultFocusedBorderColor" },
    { "hud", "setDefaultClickedBackgroundColor", "setDefaultClickedForegroundColor" },
    { "hud", "setDefaultClickedBorderColor", "setComponentPositionUnits" },
    { "hud", "setComponentSizeUnits", "setComponentSizeUnits" },
};

// Looks a name up in a flat list: the pairing in aNoOpGroups is only a way to store it, and the
// last row repeats its name to fill the second place. The 13 different names may therefore share a
// function in all 78 combinations, not just within a row.
bool IsNoOp( const char *pPackage, const char *pName )
{
    for (const AliasGroup &g : aNoOpGroups)
        if (strcmp(g.pPackage, pPackage) == 0 && (strcmp(g.pFirst, pName) == 0 || strcmp(g.pSecond, pName) == 0)) return true;
    return false;
}

// The pointers take 40 bytes with 8-byte pointers, and the flag is padded to the next multiple of
// 8, giving 48. A target with 4-byte pointers stops here at compile time.
static_assert(sizeof(ScriptAPIFunction) == 48, "five pointers and the hidden flag");
static_assert(sizeof(ScriptAPIConstant) == 32, "name, type, value slot, hidden flag");

// Gives -1 for an unknown name, so a caller has to test the result before using it as an index.
int RowOf( const char *pName )
{
    for (size_t i = 0; i < std::size(aPackageTable); ++i)
        if (strcmp(aPackageTable[i].pName, pName) == 0) return int(i);
    return -1;
}

TEST(AIScriptAPITest, AllPackagesAreListedInTheTableOrder)
{
    const AIScriptAPI oAPI;
    // This has to be an ASSERT: the loop below runs to the package count and would read past the
    // table if there were more packages than rows.
    ASSERT_EQ(oAPI.GetPackageCount(), std::size(aPackageTable));
    for (uint32_t i = 0; i < oAPI.GetPackageCount(); ++i)
    {
        ASSERT_NE(oAPI.GetPackageAt(i), nullptr);
        EXPECT_STREQ(oAPI.GetPackageAt(i)->GetName(), aPackageTable[i].pName) << "index " << i;
    }
    // A second object lists the same static packages: no package object is made at run time
    const AIScriptAPI oOther;
    for (uint32_t i = 0; i < oAPI.GetPackageCount(); ++i) EXPECT_EQ(oOther.GetPackageAt(i), oAPI.GetPackageAt(i));
}

// Compares each pair of functions within a package once. The check works both ways: an unlisted
// pair that shares a function fails, and so does a listed pair that no longer shares one.
TEST(AIScriptAPITest, OnlyTheListedAliasesShareAFunction)
{
    const AIScriptAPI oAPI;
    auto Listed = []( const char *pPackage, const char *a, const char *b ) {
        // Both names must be in the list; one such record sharing its function with an ordinary
        // one is still reported.
        if (IsNoOp(pPackage, a) && IsNoOp(pPackage, b)) return true;
        if (InOneAliasSet(pPackage, a, b)) return true;
        // Tries both orders, since a and b follow the record order of the package and not the
        // order in the row.
        for (const AliasGroup &g : aAliasGroups)
            if (strcmp(g.pPackage, pPackage) == 0 && ((strcmp(g.pFirst, a) == 0 && strcmp(g.pSecond, b) == 0) ||
                                                      (strcmp(g.pFirst, b) == 0 && strcmp(g.pSecond, a) == 0))) return true;
        return false;
    };
    uint32_t iSharing = 0;
    for (uint32_t i = 0; i < oAPI.GetPackageCount(); ++i)
    {
        const ScriptAPIPackage *p = oAPI.GetPackageAt(i);
        for (uint32_t a = 0; a < p->GetFunctionCount(); ++a)
            for (uint32_t b = a + 1; b < p->GetFunctionCount(); ++b)
            {
                const ScriptAPIFunction *f = p->GetFunctionAt(a), *g = p->GetFunctionAt(b);
                EXPECT_STRNE(f->pName, g->pName) << p->GetName() << ": a name listed twice";
                const bool bShared = f->pFunction == g->pFunction;
                iSharing += bShared;
                EXPECT_EQ(bShared, Listed(p->GetName(), f->pName, g->pName)) << p->GetName() << "." << f->pName << " and " << g->pName;
            }
    }
    // Keeps the test from passing without having compared anything, as it would if the packages
    // came back empty.
    EXPECT_GE(iSharing, 2u);
}

// Finds the row by name, so a change in package order fails only the order test and not the counts
// here.
TEST(AIScriptAPITest, RecordsMatchTheTable)
{
    const AIScriptAPI oAPI;
    for (uint32_t i = 0; i < oAPI.GetPackageCount(); ++i)
    {
        const ScriptAPIPackage *p = oAPI.GetPackageAt(i);
        const int iRow = RowOf(p->GetName());
        ASSERT_GE(iRow, 0);
        const PackageRow &r = aPackageTable[iRow];
        // Puts the package name into each failure message of this pass, as the checks on counts do
        // not print it themselves.
        SCOPED_TRACE(r.pName);
        EXPECT_STREQ(p->GetDescription(), "");
        // A wrong count ends the whole test, so the packages after this one are not checked until
        // it is right.
        ASSERT_EQ(p->GetFunctionCount(), r.iFunctions);
        ASSERT_EQ(p->GetConstantCount(), r.iConstants);
        const uint32_t iFunctions = p->GetFunctionCount(), iConstants = p->GetConstantCount();

        uint32_t iHidden = 0;
        for (uint32_t k = 0; k < iFunctions; ++k)
        {
            const ScriptAPIFunction *f = p->GetFunctionAt(k);
            ASSERT_NE(f, nullptr);
            ASSERT_NE(f->pName, nullptr);
            EXPECT_NE(f->pFunction, nullptr) << f->pName;
            EXPECT_TRUE(f->pResultNames && f->pParameterNames && f->pNote) << f->pName << ": texts are never null";
            iHidden += f->bHidden;
        }
        EXPECT_EQ(iHidden, r.iHiddenFunctions);

        iHidden = 0;
        for (uint32_t k = 0; k < iConstants; ++k)
        {
            const ScriptAPIConstant *c = p->GetConstantAt(k);
            ASSERT_NE(c, nullptr);
            ASSERT_NE(c->pName, nullptr);
            EXPECT_EQ(c->iType, uint32_t(ScriptAPIConstant::kTypeNumber)) << c->pName << ": every constant is a number";
            iHidden += c->bHidden;
        }
        EXPECT_EQ(iHidden, r.iHiddenConstants);

        // Starting from a text that is not empty shows both that nothing is appended and that the
        // text is not cleared.
        String sText("unchanged");
        p->BuildHTMLDocumentation(sText);
        EXPECT_STREQ(sText.GetBuffer(), "unchanged");
    }
}

} // namespace
