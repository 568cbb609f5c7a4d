// The OpenGL declarations of the GL back-end (compatibility profile; entry
// points up to GL 3.3 are linked directly).
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
