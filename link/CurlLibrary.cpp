/*
 * Loads libcurl at run time and fills a table of function pointers from it. The first get() runs
 * load(), which opens the library, resolves each name and initialises libcurl; later calls return
 * the same table, or the same null.
 */
#include "CurlLibrary.h"

#include <dlfcn.h>

#include <memory>

namespace {

constexpr char kSoname[] = "libcurl.so.4";

template<class F>
bool resolve(void *handle, const char *name, F &out)
{
    out = reinterpret_cast<F>(::dlsym(handle, name));
    return out != nullptr;
}

std::unique_ptr<CurlLibrary> load()
{
    // RTLD_NOW makes unresolved functions fail here, not at a later call.
    void *handle = ::dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return nullptr;
    auto lib = std::make_unique<CurlLibrary>();
    // Stops at the first missing name; the partly filled table is then dropped below.
    const bool complete = resolve(handle, "curl_global_init", lib->global_init)
                          && resolve(handle, "curl_global_cleanup", lib->global_cleanup)
                          && resolve(handle, "curl_easy_init", lib->easy_init)
                          && resolve(handle, "curl_easy_setopt", lib->easy_setopt)
                          && resolve(handle, "curl_easy_perform", lib->easy_perform)
                          && resolve(handle, "curl_easy_getinfo", lib->easy_getinfo)
                          && resolve(handle, "curl_easy_cleanup", lib->easy_cleanup)
                          && resolve(handle, "curl_slist_append", lib->slist_append)
                          && resolve(handle, "curl_slist_free_all", lib->slist_free_all);
    // curl_global_init is not thread-safe and must run once per process.
    if (!complete || lib->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        ::dlclose(handle);
        return nullptr;
    }
    return lib;
}

// Cleans up at exit; the library itself stays mapped, as other exit-time
// code of libcurl's dependencies may still run.
struct Loaded {
    std::unique_ptr<CurlLibrary> lib = load();
    ~Loaded()
    {
        if (lib)
            lib->global_cleanup();
    }
};

} // namespace

const CurlLibrary *CurlLibrary::get()
{
    // Concurrent first callers wait for this one initialisation. A failed load is kept as null and
    // not tried again.
    static const Loaded loaded;
    return loaded.lib.get();
}
