// The display driver (EGL and Mesa's llvmpipe behind an offscreen window or
// GL context) keeps C allocations for the life of the process, from frames
// no module names. Our own code allocates with operator new, which the leak
// checker still sees.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:__interceptor_calloc\nleak:__interceptor_strdup\n";
}
