#pragma once
// A recording OpenGL table for tests. Install() fills the process-wide GLEntryPoints table with
// thunks that append each call, with its arguments, to the recorder; queries answer from a script.
// InstallNoOp() fills it with thunks that do nothing (benchmarks).
//
//   GLRecorder rec;
//   rec.oStrings[GL_VENDOR] = "Test";               // glGetString answers
//   rec.oIntegers[GL_MAX_TEXTURE_UNITS_ARB] = { 4 };  // glGetIntegerv / glGetBooleanv / glGet...iv answers by pname
//   rec.oAnswers["wglMakeCurrent"] = { 0 };        // next results of a call (front first), then its default
//   rec.Install();
//   ... code under test ...
//   EXPECT_EQ(rec.Texts(), (std::vector<std::string>{ GLRecorder::Text("glEnable", GL_BLEND) }));
//
// A call reads "name(arg, arg)" with every scalar argument printed as a number (whole numbers
// exactly, others %.9g) and other pointers as their address; float arrays that a call reads (matrices, colours, planes) stand only as
// their values after the list, "[a, b, ...]"; output pointers are left out.
// glGen* calls answer fresh names from 1 up; glMapBufferARB answers pMappedMemory.

#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLEntryPoints.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

class GLRecorder
{
public:
    struct Call
    {
        std::string             sName;
        std::vector<double>     aArgs;
        std::vector<float>      aData;                      // floats read through a pointer argument
        std::string             ToString        ( ) const;
    };

                GLRecorder      ( )                         { }
               ~GLRecorder      ( );                        // uninstalls when active
                GLRecorder      ( const GLRecorder & ) = delete;
    GLRecorder &operator=       ( const GLRecorder & ) = delete;

    void        Install         ( );                        // every entry records into this recorder
    void        Uninstall       ( );                        // empties the table
    static void InstallNoOp     ( );                        // every entry does nothing and answers 0
    // The recording function of an entry by its name (what a procedure look-up answers); null for
    // names that are no entry
    static void *RecordingEntry ( const char *pName );

    void        Clear           ( )                         { aCalls.clear(); }
    // The recorded calls as closures that make the same calls through the table's current entries
    // (numeric output pointers passed as null: replay through no-op entries)
    std::vector<std::function<void()>> MakeReplay ( ) const;
    std::vector<std::string> Texts  ( ) const;
    std::vector<std::string> Names  ( ) const;
    size_t      Count           ( const char *pName ) const;

    // Expected call text with the same formatting
    template<class... A> static std::string Text( const char *pName, A... args )
    {
        Call c;
        c.sName = pName;
        (c.aArgs.push_back(double(args)), ...);
        return c.ToString();
    }
    template<class... A> static std::string TextData( const char *pName, std::vector<float> aData, A... args )
    {
        Call c;
        c.sName = pName;
        (c.aArgs.push_back(double(args)), ...);
        c.aData = std::move(aData);
        return c.ToString();
    }

    // Script
    std::map<GLenum, std::string>               oStrings;       // glGetString
    std::map<GLenum, std::vector<double>>       oIntegers;      // integer, boolean and float queries by pname
    std::map<std::string, std::deque<int64_t>>  oAnswers;       // numeric results by call name
    std::string                                 sWindowSystemExtensions;
    void                                       *pMappedMemory   = nullptr;
    void                                       *pNewContext     = reinterpret_cast<void *>(uintptr_t(0x1000));
    GLuint                                      iNextName       = 1;

    std::vector<Call>                           aCalls;

    // Used by the thunks
    static GLRecorder  *pActive;
    Call               &Begin           ( const char *pName );
    void                AddFloats       ( Call &c, const GLfloat *p );
    void                Respond         ( Call &c, GLint *p );
    void                Respond         ( Call &c, GLuint *p );
    void                Respond         ( Call &c, GLfloat *p );
    void                Respond         ( Call &c, GLboolean *p );
    int64_t             AnswerNumber    ( const Call &c );
    const void         *AnswerPointer   ( const Call &c );
};
