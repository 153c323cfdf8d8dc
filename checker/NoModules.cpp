// The checker is linked whole and loads no modules. ICU's portability layer can
// open plug-ins with dlopen, which in a static program works only beside the
// very C library it was linked with (the linker warns about it). The link
// sends ICU's calls here instead (--wrap=dlopen); ICU takes the answer as
// "no plug-in".
extern "C" void* __wrap_dlopen(const char* /*file*/, int /*mode*/) noexcept { // NOLINT(bugprone-reserved-identifier)
    return nullptr;
}
