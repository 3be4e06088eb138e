// The OpenGL entry points of the shader path, fetched at start-up only when
// the shader extensions exist; null until then. They live in a namespace
// because <GL/gl.h> already declares some of these names. Defined with the
// rest of the program's state in the shell's state unit.
#pragma once
#include <GL/gl.h>
#include <GL/glext.h>

namespace zgl {
// Mesa's headers declare these two 1.3 entry points without pointer types.
using ActiveTextureProc = void(APIENTRYP)(GLenum);
using MultiTexCoord2fProc = void(APIENTRYP)(GLenum, GLfloat, GLfloat);

extern PFNGLCREATEPROGRAMOBJECTARBPROC glCreateProgramObjectARB;
extern PFNGLCREATESHADEROBJECTARBPROC glCreateShaderObjectARB;
extern PFNGLDELETEOBJECTARBPROC glDeleteObjectARB;
extern PFNGLATTACHOBJECTARBPROC glAttachObjectARB;
extern PFNGLSHADERSOURCEARBPROC glShaderSourceARB;
extern PFNGLCOMPILESHADERARBPROC glCompileShaderARB;
extern PFNGLLINKPROGRAMARBPROC glLinkProgramARB;
extern PFNGLGETINFOLOGARBPROC glGetInfoLogARB;
extern PFNGLUSEPROGRAMOBJECTARBPROC glUseProgramObjectARB;
extern PFNGLGETUNIFORMLOCATIONARBPROC glGetUniformLocationARB;
extern PFNGLGETATTRIBLOCATIONARBPROC glGetAttribLocationARB;
extern PFNGLUNIFORM1FARBPROC glUniform1fARB;
extern PFNGLUNIFORM1IARBPROC glUniform1iARB;
extern PFNGLVERTEXATTRIB2FARBPROC glVertexAttrib2fARB;
extern ActiveTextureProc glActiveTexture;
extern MultiTexCoord2fProc glMultiTexCoord2f;

// Fetches all sixteen through the platform's lookup (current context).
void loadShaderEntryPoints();
}  // namespace zgl
