#pragma once
// Base of AI models compiled to native code: their handlers and states are member procedures of
// the form below. An AI instance of such a model owns one object and destroys it through the
// virtual destructor.

#include "EngineCore/Vlmx/AIVariable.h"
#include "EngineCore/Vlmx/Export.h"

namespace VLMX {

class VLMX_EXPORT AIModel
{
public:
    typedef int (AIModel::*Procedure)( int iArgumentCount, const AIVariable *pArguments, AIVariable *pResults );

                        AIModel             ( )                         { }
                        AIModel             ( const AIModel & )         { }
    AIModel            &operator=           ( const AIModel & )         { return *this; }
    virtual            ~AIModel             ( )                         { }
};

} // namespace VLMX
