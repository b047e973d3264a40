#pragma once
// Rewrites one ARB program of the engine's own generators ("!!ARBvp1.0" / "!!ARBfp1.0") as one
// HLSL program with the entry point main. A text rewriter for that restricted dialect, not an ARB
// compiler: it knows a fixed set of declarations, bindings, parameter names, operand forms and
// opcodes, places every engine parameter in its register (GFXProgramNames) and skips what it does
// not know. Every step reads the whole ARB text again from its start.
//
// Bounds: a statement of more than 255 characters, an operand of more than 31, more than 64
// parameters of main (or one of more than 63 characters) or an output of more than 65,535 bytes
// make the whole result an empty text, which the creators treat as a failed program.

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXProgramText.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

struct GFXProgramTranslation
{
    static constexpr uint32_t kStatementSize    = 256;
    static constexpr uint32_t kOperandSize      = 32;
    static constexpr uint32_t kOperandCount     = 4;
    static constexpr uint32_t kMaxParameters    = 64;
    static constexpr uint32_t kParameterSize    = 64;
    static constexpr uint32_t kOutputSize       = 65536;

    // State of one translation: the output, the program's kind, the wide texture coordinates, the
    // first-parameter flag shared by the input and output steps, and whether a bound was passed
    struct Context
    {
        GFXProgramText &oOut;
        bool            bFragment       = false;
        bool            bWide           = false;
        bool            bFirstParameter = true;
        bool            bUnsupported    = false;
    };

    // One instruction: the opcode's index in the table (-1: not an instruction), its saturated
    // form, and up to four operands after renaming (destination first)
    struct Instruction
    {
        int32_t     iOpcode             = -1;
        bool        bSaturate           = false;
        char        aOperands[kOperandCount][kOperandSize] = { };
    };

    // The whole translation into aOut (kOutputSize bytes); never null, empty when a bound is passed
    static const char  *Translate               ( uint64_t iId, const char *pText, char *pOut );

    // Next statement from the cursor: leading '\n', ' ' and ';' skipped, then up to the next '\n',
    // ';' or the end. False when nothing is left; bTooLong when the statement does not fit
    static bool         ReadStatement           ( const char *&pCursor, char (&aOut)[kStatementSize], bool &bTooLong );
    static bool         IsFragmentProgramString ( const char *pText );                 // its first statement holds "!!ARBfp1.0"
    static bool         HasWideTexCoords        ( uint64_t iId, bool bFragment );

    static void         TranslateDeclarations   ( Context &c, const char *pText );
    static void         TranslateInputs         ( Context &c, const char *pText );
    static void         TranslateOutputs        ( Context &c, const char *pText );
    static void         TranslateTemporaries    ( Context &c, const char *pText );
    static void         TranslateInstructions   ( Context &c, const char *pText );
    static bool         ParseInstruction        ( const char *pStatement, Instruction &o, bool &bTooLong );
    // Puts the parameters of "void main(" at or after pFrom into the canonical order; false when
    // they pass the slot bounds
    static bool         ReorderMainParameters   ( char *pFrom, bool bFragment );

    static int32_t      FindRegister            ( const char *pStatement );            // -1 when no engine name is in it
};

}} // namespace Corvane::EngineCore
