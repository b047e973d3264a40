#pragma once
// Sets (or, with null, removes) an environment variable for the scope of a test.

#include <cstdlib>
#include <string>

class ScopedEnv
{
public:
    ScopedEnv( const char *pName, const char *pValue ) : sName(pName)
    {
        const char *pOld = std::getenv(pName);
        bHad = pOld != nullptr;
        if (bHad) sOld = pOld;
        if (pValue) setenv(pName, pValue, 1); else unsetenv(pName);
    }
    ~ScopedEnv( )
    {
        if (bHad) setenv(sName.c_str(), sOld.c_str(), 1); else unsetenv(sName.c_str());
    }
    ScopedEnv( const ScopedEnv & ) = delete;
    ScopedEnv &operator=( const ScopedEnv & ) = delete;

private:
    std::string sName, sOld;
    bool bHad = false;
};
