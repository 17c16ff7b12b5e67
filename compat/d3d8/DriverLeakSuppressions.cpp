// The OpenGL driver (Mesa) keeps allocations it never frees for the life of
// the process; leak checking of programs that draw leaves them out. Only the
// driver's own libraries are named here.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\n"
           "leak:libgallium\n"
           "leak:libLLVM\n"
           "leak:libGLX_mesa.so\n"
           "leak:libEGL_mesa.so\n"
           "leak:libglapi.so\n";
}
