// The OpenGL driver (Mesa) and the desktop bus library that SDL's video
// opens keep allocations they never free for the life of the process; leak
// checking of programs that draw leaves them out. Only those libraries are
// named here.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\n"
           "leak:libgallium\n"
           "leak:libLLVM\n"
           "leak:libGLX_mesa.so\n"
           "leak:libEGL_mesa.so\n"
           "leak:libglapi.so\n"
           "leak:libdbus-1.so\n";
}
