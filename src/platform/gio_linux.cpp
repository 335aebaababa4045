/*
 * Loads GIO at the first Gio() call and resolves each QX_GIO_CALLS name from it.
 */
#include "platform/gio_linux.h"

#include <dlfcn.h>

#include <memory>

namespace {

std::unique_ptr<const GioCalls> OpenGio()
{
    void* library = ::dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    auto calls = std::make_unique<GioCalls>();
    bool complete = true;
#define QX_GIO_RESOLVE(name)                                                    \
    calls->name = reinterpret_cast<decltype(&::name)>(::dlsym(library, #name)); \
    complete = complete && calls->name;
    // One unresolved name makes the whole table unusable: the library is closed and null is
    // returned.
    QX_GIO_CALLS(QX_GIO_RESOLVE)
#undef QX_GIO_RESOLVE
    if (!complete) {
        ::dlclose(library);
        return nullptr;
    }
    return calls;
}

}  // namespace

const GioCalls* Gio()
{
    // A function-local static is initialised once even with concurrent callers, and a failed load
    // is never retried.
    static const std::unique_ptr<const GioCalls> calls = OpenGio();
    return calls.get();
}
